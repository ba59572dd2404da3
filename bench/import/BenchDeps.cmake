# Filing a folder competes with ITK's GDCM series scan of the same folder, and
# loading a series with ITK's GDCM series reader; the folders come from the
# fixture writer's benchmark mode.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKIOImageBase ITKIOGDCM)
target_include_directories(velkora_import_bench SYSTEM PRIVATE ${ITK_INCLUDE_DIRS})
target_link_libraries(velkora_import_bench PRIVATE ${ITK_LIBRARIES})
target_compile_definitions(velkora_import_bench PRIVATE
  VELKORA_DICOM_FIXTURES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/tools/dicom_fixtures.py"
  VELKORA_PYTHON="${VELKORA_PYTHON}")
# The receiving benchmark starts servers on free loopback ports, as the tests do.
target_include_directories(velkora_import_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Orthanc sends to the receivers through the peer script the tests use.
target_compile_definitions(velkora_import_bench PRIVATE
  VELKORA_ORTHANC_PEER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/tools/orthanc_peer.py")
# Scanning a folder of volume files competes with ITK's detected reads and
# nibabel; the folder comes from the volume fixture writer's benchmark mode.
find_package(ITK REQUIRED COMPONENTS ITKCommon ITKIOImageBase ITKIONIFTI ITKIOMeta ITKIONRRD)
target_link_libraries(velkora_import_bench PRIVATE ${ITK_LIBRARIES})
target_compile_definitions(velkora_import_bench PRIVATE
  VELKORA_VOLUME_FIXTURES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/tools/volume_fixtures.py")
# Stepping through a preview competes with DCMTK's own picture making.
find_package(DCMTK REQUIRED CONFIG)
target_link_libraries(velkora_import_bench PRIVATE DCMTK::dcmimgle DCMTK::dcmdata)
# Listing a folder of pictures competes with SOIL's decoding of the same
# files; the folder comes from the picture fixture writer's benchmark mode.
target_link_libraries(velkora_import_bench PRIVATE SOIL)
target_compile_definitions(velkora_import_bench PRIVATE
  VELKORA_PICTURE_FIXTURES_SCRIPT="${PROJECT_SOURCE_DIR}/tests/tools/picture_fixtures.py")
