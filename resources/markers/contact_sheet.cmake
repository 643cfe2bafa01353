# Writes the contact sheet of the aircraft markers as SVG: a row per stem, a column per marker
# colour, each marker over its shadow as the map draws it at heading 0 (the shadow two points
# toward the nose). The markers are the built pictures at scale 2, "<stem>_<letter>@2x.png" in
# IMAGES, a folder named relative to OUTPUT's (the SVG renderer reads no file outside it). Run as
#   cmake -DSTEMS=<stem;...> -DIMAGES=<folder> -DOUTPUT=<sheet>.svg -P contact_sheet.cmake
set(letters R Y B W O)
set(names red yellow black white orange)
set(cell 32)
set(label_width 110)
set(top 24)

list(LENGTH STEMS rows)
list(LENGTH letters columns)
math(EXPR width "${label_width} + ${columns} * ${cell} + 6")
math(EXPR height "${top} + ${rows} * ${cell} + 6")

set(svg "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
string(APPEND svg "<svg xmlns=\"http://www.w3.org/2000/svg\" "
       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"${width}\" height=\"${height}\">\n")
# On the standard map's sea, so that each colour shows as it does over water.
string(APPEND svg "  <rect width=\"${width}\" height=\"${height}\" fill=\"#b4c9d6\"/>\n")
string(APPEND svg "  <g font-family=\"DejaVu Sans\" font-size=\"9\" fill=\"#1a1a1a\">\n")
foreach(column RANGE 1 ${columns})
    math(EXPR index "${column} - 1")
    list(GET names ${index} name)
    math(EXPR x "${label_width} + ${index} * ${cell} + ${cell} / 2")
    string(APPEND svg "    <text x=\"${x}\" y=\"16\" text-anchor=\"middle\">${name}</text>\n")
endforeach()
set(row 0)
foreach(stem ${STEMS})
    math(EXPR y "${top} + ${row} * ${cell}")
    math(EXPR text_y "${y} + ${cell} / 2 + 4")
    string(APPEND svg "    <text x=\"6\" y=\"${text_y}\">${stem}</text>\n")
    math(EXPR row "${row} + 1")
endforeach()
string(APPEND svg "  </g>\n")

set(row 0)
foreach(stem ${STEMS})
    math(EXPR y "${top} + ${row} * ${cell} + 7")
    math(EXPR shadow_y "${y} - 2")
    set(column 0)
    foreach(letter ${letters})
        math(EXPR x "${label_width} + ${column} * ${cell} + 7")
        string(APPEND svg "  <image x=\"${x}\" y=\"${shadow_y}\" width=\"18\" height=\"18\" "
               "xlink:href=\"${IMAGES}/${stem}_S@2x.png\"/>\n")
        string(APPEND svg "  <image x=\"${x}\" y=\"${y}\" width=\"18\" height=\"18\" "
               "xlink:href=\"${IMAGES}/${stem}_${letter}@2x.png\"/>\n")
        math(EXPR column "${column} + 1")
    endforeach()
    math(EXPR row "${row} + 1")
endforeach()
string(APPEND svg "</svg>\n")
file(WRITE ${OUTPUT} "${svg}")
