/*
 * Describes entities and their attributes, finds them by name, and judges whether their names can
 * serve in SQL. It also reduces a model to one text in which the listing order plays no part, by
 * sorting at both levels. Lookups match names exactly, while the check for duplicates ignores
 * case.
 */
#include "platform/store/object_model.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace platform {
namespace {

std::string lowercase(std::string_view name) {
    std::string lower(name);
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isValidIdentifier(std::string_view name) {
    const auto isAsciiLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    const auto isAsciiDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !isAsciiLetter(name.front())) return false;
    // The test runs on the lowercase form, so "SQLite_notes" is refused too.
    if (lowercase(name).starts_with("sqlite_")) return false;
    return std::ranges::all_of(
        name, [&](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

// The first name of `names` that is not a valid identifier or repeats an earlier one.
std::optional<std::string> firstBadName(const std::vector<std::string_view>& names,
                                        std::string_view what) {
    std::set<std::string> seen;
    for (std::string_view name : names) {
        if (!isValidIdentifier(name))
            return std::string(what) + " name \"" + std::string(name) +
                   "\" is not a letter followed by letters, digits "
                   "and underscores, or is reserved";
        // The set holds lowercase forms, so "Note" followed by "note" is reported as a duplicate,
        // with the second spelling in the message.
        if (!seen.insert(lowercase(name)).second)
            return std::string(what) + " name \"" + std::string(name) + "\" appears twice";
    }
    return std::nullopt;
}

// Takes the parts by value, so sorting them leaves the caller's list in its order.
std::string sortedAndJoined(std::vector<std::string> parts, std::string_view separator) {
    std::ranges::sort(parts);
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// These words become part of versionText(), which stores keep on file. Changing one would make
// existing stores fail the comparison with their own model.
const char* typeName(AttributeType type) {
    switch (type) {
        case AttributeType::text:
            return "text";
        case AttributeType::real:
            return "real";
        case AttributeType::integer:
            return "integer";
        case AttributeType::boolean:
            return "boolean";
        case AttributeType::date:
            return "date";
    }
    return "?";
}

}  // namespace

std::optional<std::size_t> EntityDescription::indexOfAttribute(
    std::string_view attributeName) const {
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name == attributeName) return i;
    return std::nullopt;
}

ObjectModel::ObjectModel(std::vector<EntityDescription> entities)
    : entities_(std::move(entities)) {}

// The pointer leads into entities_, so it is valid only while this model lives. Managed objects
// share ownership of the model for that reason.
const EntityDescription* ObjectModel::entity(std::string_view name) const {
    for (const auto& entity : entities_)
        if (entity.name == name) return &entity;
    return nullptr;
}

std::optional<std::string> ObjectModel::problem() const {
    if (entities_.empty()) return "the model has no entities";
    std::vector<std::string_view> entityNames;
    for (const auto& entity : entities_)
        entityNames.push_back(entity.name);
    // Entity names are checked before any attributes, so a bad entity name is reported first.
    if (auto bad = firstBadName(entityNames, "entity")) return bad;
    for (const auto& entity : entities_) {
        if (entity.attributes.empty()) return "entity " + entity.name + " has no attributes";
        std::vector<std::string_view> attributeNames;
        for (const auto& attribute : entity.attributes)
            attributeNames.push_back(attribute.name);
        if (auto bad = firstBadName(attributeNames, "attribute of " + entity.name)) return bad;
    }
    return std::nullopt;
}

// An entity Note listing title (text) and then done (boolean) gives
// "Note{done:boolean,title:text}", and several entities are joined by semicolons. Names accepted
// by problem() contain none of the separators, so two different models cannot produce the same
// text.
std::string ObjectModel::versionText() const {
    std::vector<std::string> entityTexts;
    for (const auto& entity : entities_) {
        std::vector<std::string> attributeTexts;
        for (const auto& attribute : entity.attributes)
            attributeTexts.push_back(attribute.name + ":" + typeName(attribute.type));
        entityTexts.push_back(entity.name + "{" + sortedAndJoined(attributeTexts, ",") + "}");
    }
    return sortedAndJoined(entityTexts, ";");
}

}  // namespace platform
