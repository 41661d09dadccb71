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
  "app/technics/dialogs|app/technics/dialogs/PenDialogs.cpp"
  "app/technics/dialogs|app/technics/dialogs/HitPointDialogs.cpp"
  "app/technics/dialogs|app/technics/dialogs/EngraveDialogs.cpp"
  "app/technics|app/technics/LaserSimulation.cpp"
  "commands/base|commands/base/DataChecker.cpp"
  "commands/formats|commands/formats/DxfEntityReaders.cpp"
  "commands/draw|commands/draw/SelectCommand.cpp"
  "core|core/base/StoredClasses.cpp"
  "app/machine|app/machine/LaserMachineFrame.cpp"
  "app/machine|app/machine/LaserOutputModule.cpp"
  "app/machine|app/machine/LaserOutputText.cpp"
  "app/machine|app/machine/StartWorkProgram.cpp"
  "app/machine|app/machine/Step40LXCard.cpp"
  "app/machine/dialogs|app/machine/dialogs/OneAxisPage.cpp"
  "app/shell/view|app/shell/view/ProjectFiles.cpp"
  "app/technics|app/technics/LaserDataApp.cpp"
  "app/technics|app/technics/LaserHitPointTechnics.cpp"
  "app/technics|app/technics/OrvaneTechnicsSettings.cpp"
  "app/technics|app/technics/PathOrdering.cpp"
  "app/technics|app/technics/PenCutTechnicsPaths.cpp"
  "app/technics|app/technics/ScanLineGenerator.cpp"
  "app/technics/dialogs|app/technics/dialogs/CircleSpeedDialogs.cpp"
  "commands/base|commands/base/CommandHelpers.cpp"
  "commands/base|commands/base/CurveDiscretization.cpp"
  "commands/base|commands/base/DrawingAccess.cpp"
  "commands/draw|commands/draw/AdjustRelativePosCmd.cpp"
  "commands/draw|commands/draw/CreateTextCmd.cpp"
  "commands/draw|commands/draw/DrawingToolSupport.cpp"
  "commands/draw|commands/draw/EditTextCmd.cpp"
  "commands/draw|commands/draw/MoveDataOptionsDlg.cpp"
  "commands/draw|commands/draw/MoveObjectCmd.cpp"
  "commands/draw|commands/draw/NewCreateLineCmd.cpp"
  "commands/draw|commands/draw/RotationCommands.cpp"
  "commands/draw|commands/draw/SetSelectedElementSizeCmd.cpp"
  "commands/draw|commands/draw/TextDialogs.cpp"
  "commands/formats|commands/formats/DstImporter.cpp"
  "commands/formats|commands/formats/DxfImporter.cpp"
  "commands/formats|commands/formats/DxfText.cpp"
  "commands/formats|commands/formats/PltImporter.cpp"
  "controller|controller/PathExports.cpp"
  "core|core/model/drawing/DisplayTransformation.cpp"
  "core|core/model/entities/UxDbGroupMembers.cpp"
  "core|core/model/entities/UxDbMultiGraphicsRecord.cpp"
  "core|core/model/entities/image/DibTransform.cpp"
  "core|core/model/entities/image/ImageDibManage.cpp"
  "core|core/model/entities/image/UxDbImage.cpp"
  "core|core/model/entities/text/UxDbText.cpp"
  "core|core/model/tools/DataTool.cpp"
  "core|core/model/view/feedback/RubberEnvelope.cpp"
  "extensions/barcode|extensions/barcode/BarcodeEntity.cpp"
  "extensions/barcode|extensions/barcode/BarcodePages.cpp"
  "extensions/barcode|extensions/barcode/BarcodeTransforms.cpp"
  "extensions/barcode|extensions/barcode/Code39Barcodes.cpp"
  "extensions/barcode|extensions/barcode/DataMatrixBarcode.cpp"
  "extensions/barcode|extensions/barcode/QrCodeBarcode.cpp"
  "extensions/marktext|extensions/marktext/MarkTextFonts.cpp"
  "extensions/marktext|extensions/marktext/MarkTextLayout.cpp"
  "tools/SetupKmx40|tools/SetupKmx40/SetupTexts.cpp"
)
foreach(entry IN LISTS orvane_unity_solo)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 file)
  set_source_files_properties("${CMAKE_SOURCE_DIR}/${file}" DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}"
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
