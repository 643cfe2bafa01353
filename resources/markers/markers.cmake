# The aircraft markers: one SVG per image stem in markers/, drawn white, made at build time into
# the five marker colours and the shadow, "<stem>_<letter>.png", each at scale 1 and as "@2x".
# Appends the PNGs to kx_pngs.
set(kx_marker_letters R Y B W O S)
set(kx_marker_colourer ${CMAKE_CURRENT_LIST_DIR}/colour_marker.cmake)
# The coloured SVGs are kept beside, not among, the built images.
set(kx_marker_svg_dir ${CMAKE_BINARY_DIR}/coloured_markers)
file(GLOB kx_marker_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.svg)

foreach(svg ${kx_marker_sources})
    get_filename_component(stem ${svg} NAME_WE)
    foreach(letter ${kx_marker_letters})
        set(coloured ${kx_marker_svg_dir}/${stem}_${letter}.svg)
        set(png ${KX_RESOURCES_DIR}/${stem}_${letter}.png)
        set(png2x ${KX_RESOURCES_DIR}/${stem}_${letter}@2x.png)
        add_custom_command(
            OUTPUT ${png} ${png2x}
            BYPRODUCTS ${coloured}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_RESOURCES_DIR} ${kx_marker_svg_dir}
            COMMAND ${CMAKE_COMMAND} -DSOURCE=${svg} -DLETTER=${letter} -DOUTPUT=${coloured}
                    -P ${kx_marker_colourer}
            COMMAND ${RSVG_CONVERT} --zoom=1 --output=${png} ${coloured}
            COMMAND ${RSVG_CONVERT} --zoom=2 --output=${png2x} ${coloured}
            DEPENDS ${svg} ${kx_marker_colourer}
            VERBATIM)
        list(APPEND kx_pngs ${png} ${png2x})
    endforeach()
endforeach()

# The contact sheet of every marker in every colour, for looking the artwork over.
set(KX_MARKER_SHEET ${CMAKE_BINARY_DIR}/marker-sheet.png CACHE INTERNAL "The markers' contact sheet")
set(kx_marker_stems)
set(kx_marker_sheet_inputs)
foreach(svg ${kx_marker_sources})
    get_filename_component(stem ${svg} NAME_WE)
    list(APPEND kx_marker_stems ${stem})
    foreach(letter ${kx_marker_letters})
        list(APPEND kx_marker_sheet_inputs ${KX_RESOURCES_DIR}/${stem}_${letter}@2x.png)
    endforeach()
endforeach()
set(kx_marker_sheet_svg ${CMAKE_BINARY_DIR}/marker-sheet.svg)
file(RELATIVE_PATH kx_marker_sheet_images ${CMAKE_BINARY_DIR} ${KX_RESOURCES_DIR})
add_custom_command(
    OUTPUT ${KX_MARKER_SHEET}
    BYPRODUCTS ${kx_marker_sheet_svg}
    COMMAND ${CMAKE_COMMAND} "-DSTEMS=${kx_marker_stems}"
            -DIMAGES=${kx_marker_sheet_images}
            -DOUTPUT=${kx_marker_sheet_svg} -P ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cmake
    COMMAND ${RSVG_CONVERT} --zoom=2 --output=${KX_MARKER_SHEET} ${kx_marker_sheet_svg}
    DEPENDS ${kx_marker_sheet_inputs} ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cmake
    VERBATIM)
list(APPEND kx_pngs ${KX_MARKER_SHEET})
