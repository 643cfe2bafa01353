#pragma once

#include <iosfwd>
#include <memory>
#include <variant>

#include "app/command_line.h"
#include "platform/foundation/folders.h"
#include "platform/services/instance_socket.h"

// One running kestrix per home: the first start for a home listens for the URLs of later starts
// and hands each to the running program after its launch; a later start hands its URL over and
// ends.

// The exit code of a later start whose URL the running program did not take, or that had none.
inline constexpr int kNotHandedOverExitCode = 1;

// This start's listener while it runs as the home's program (null when the socket could not be
// set up: logged, and the run goes on alone), or, when a program runs for the home already, the
// exit code once this start has handed it its URL: 0 when the program took it; otherwise
// kNotHandedOverExitCode, with the reason on `err`.
std::variant<std::unique_ptr<platform::InstanceListener>, int> claimHome(
    const KestrixOptions& options, const platform::Folders::Environment& environment,
    std::ostream& err);
