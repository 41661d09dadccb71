# Files that the libraries' unity builds compile on their own: each defines a file-level name
# (in an anonymous namespace or static) that another file of its library defines too, which a
# batch would see twice. A file leaves this list once its names are distinct or folded into one
# place. A clash fails the compile of a CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx file with
# "redefinition of", "conflicting declaration", "conflicts with a previous declaration",
# "redeclared as different kind of entity" or "reference to ... is ambiguous". Batches take a
# target's files in the order of its source list, eight at a time, so adding a file can bring two
# older files into one batch: names must differ across the whole target, not only in a batch.
# Rename the file-local name (or share it in a header); failing that, list the file here.
#
# Each entry is the folder whose CMakeLists.txt creates the target, then the source file.
set(orvane_unity_solo
  "app/technics|app/technics/LaserSimulation.cpp"
  "commands/base|commands/base/DataChecker.cpp"
  "core|core/base/StoredClasses.cpp"
  "commands/formats|commands/formats/dxf/DxfEntityReaders.cpp"
  "app/machine/dialogs|app/machine/dialogs/OneAxisPage.cpp"
  "app/technics|app/technics/LaserDataApp.cpp"
  "app/technics|app/technics/processes/LaserHitPointTechnics.cpp"
  "app/technics|app/technics/processes/OrvaneTechnicsSettings.cpp"
  "app/technics|app/technics/planning/PathOrdering.cpp"
  "app/technics|app/technics/processes/PenCutTechnicsPaths.cpp"
  "app/technics|app/technics/raster/ScanLineGenerator.cpp"
  "commands/base|commands/base/CommandHelpers.cpp"
  "commands/base|commands/base/DrawingAccess.cpp"
  "tools/SetupKmx40|tools/SetupKmx40/SetupTexts.cpp"
)
foreach(entry IN LISTS orvane_unity_solo)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 file)
  set_source_files_properties("${CMAKE_SOURCE_DIR}/${file}" DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}"
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
