# Writes one colour of an aircraft marker: the source SVG with its white fill and dark outline
# replaced by the colour of LETTER ("S" is the shadow). Run as
#   cmake -DSOURCE=<stem>.svg -DLETTER=<letter> -DOUTPUT=<stem>_<letter>.svg -P colour_marker.cmake
set(white_fill [[fill="#ffffff" stroke="#1a1a1a"]])
set(colour_R [[fill="#e8262b" stroke="#1a1a1a"]])
set(colour_Y [[fill="#ffd400" stroke="#1a1a1a"]])
# Black aircraft get a grey outline so that they stay visible over dark land.
set(colour_B [[fill="#1e1e1e" stroke="#707070"]])
set(colour_W [[fill="#ffffff" stroke="#1a1a1a"]])
# Orange marks the reports of the second data kind.
set(colour_O [[fill="#ff8a00" stroke="#1a1a1a"]])
set(colour_S [[fill="#000000" stroke="#000000" opacity="0.35"]])

if(NOT DEFINED colour_${LETTER})
    message(FATAL_ERROR "No marker colour for the letter \"${LETTER}\"")
endif()
file(READ ${SOURCE} svg)
string(FIND "${svg}" "${white_fill}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE} has no group with ${white_fill} to colour")
endif()
string(REPLACE "${white_fill}" "${colour_${LETTER}}" svg "${svg}")
file(WRITE ${OUTPUT} "${svg}")
