# The areas, what each may use, and the components inside each: the one place
# the graph is written. velkora_area links an area to the areas it uses, and
# the layering test checks every include of src/, tests/ and bench/ against it.
#
# An area may include the areas it uses and everything they use in turn.
# Components are listed lowest first: a component includes only itself and
# the components before it.
set(VELKORA_AREAS foundation platform gl gui volume anatomy import info volumeforms filters tools vr capture server app)

set(VELKORA_AREA_USES_foundation "")
set(VELKORA_AREA_USES_platform foundation)
set(VELKORA_AREA_USES_gl platform)
set(VELKORA_AREA_USES_gui gl)
set(VELKORA_AREA_USES_volume gui)
set(VELKORA_AREA_USES_anatomy volume)
set(VELKORA_AREA_USES_import anatomy)
set(VELKORA_AREA_USES_info anatomy)
set(VELKORA_AREA_USES_volumeforms anatomy)
set(VELKORA_AREA_USES_filters volumeforms)
set(VELKORA_AREA_USES_tools volumeforms filters)
set(VELKORA_AREA_USES_vr anatomy info)
set(VELKORA_AREA_USES_capture gui)
set(VELKORA_AREA_USES_server gui)
set(VELKORA_AREA_USES_app import info tools vr capture server)

set(VELKORA_COMPONENTS_foundation text net time process paths logging files threads codec)
set(VELKORA_COMPONENTS_platform files system report crash console input window dialogs fonts clipboard speech)
set(VELKORA_COMPONENTS_gl window view textures shaders compute meshes drawing)
set(VELKORA_COMPONENTS_gui keys text framebuffer fonts controls layouts groups root widgets scrolling frames forms files colour progress config properties textureviewer fbopreview shadereditor)
set(VELKORA_COMPONENTS_volume elements octree transfer data set bodyarea lighting presentation raycast)
set(VELKORA_COMPONENTS_anatomy reference selection drawing scene views)
set(VELKORA_COMPONENTS_import dicom tree scan series archive server bodyarea seriesimport nifti preview studies niftiforms browser)
set(VELKORA_COMPONENTS_info shared hypertext hierarchy infoform report search toolbar)
set(VELKORA_COMPONENTS_volumeforms shared transfer windowing lighting volumes histograms statistics controls)
set(VELKORA_COMPONENTS_filters registry kernels library)
set(VELKORA_COMPONENTS_tools pointer brush alignment drawing areas drill proximity deform billboards overlay presets mask registration smudge symmetry)
set(VELKORA_COMPONENTS_vr sim input controls panels menus scene runtime form)
set(VELKORA_COMPONENTS_capture screenshots mp4 encoderapi encoder recorder input forms)
set(VELKORA_COMPONENTS_server sockets wire files client queue updater connection status)
set(VELKORA_COMPONENTS_app state vtk document shell)

# Writes the graph where the layering check reads it: one line per area,
# "area: used areas | components".
function(velkora_write_area_graph file)
  set(text "")
  foreach(area ${VELKORA_AREAS})
    string(REPLACE ";" " " uses "${VELKORA_AREA_USES_${area}}")
    string(REPLACE ";" " " components "${VELKORA_COMPONENTS_${area}}")
    string(APPEND text "${area}: ${uses} | ${components}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
