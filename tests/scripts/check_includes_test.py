#!/usr/bin/env python3
"""The include check catches includes that run against the layers, and only those."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_includes.py")


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


class IncludeLayers(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        code, output = run_check({
            "platform/ge/Point2d.h": "#pragma once\n",
            "core/geometry/UxGePoint2d.h": '#include "platform/ge/Point2d.h"\n',
            "core/model/view/UxView.cpp": '#include "core/geometry/UxGePoint2d.h"\n#include <vector>\n',
            "commands/base/Helpers.cpp": '#include "core/model/view/UxView.h"\n',
            "commands/base/Module.cpp": '#include "shell/localisation/ResourceManager.h"\n',
            "tests/core/AnyTest.cpp": '#include "app/Anything.h"\n',
            # The composition root at the top of app/ builds the view and the machine side.
            "app/TarvelApp.cpp": '#include "app/shell/view/CTarvelView.h"\n#include "app/machine/Machine.h"\n',
            # Inside the command library the machining commands stand on the editing commands.
            "commands/machining/AutoLeadCalculator.cpp": '#include "commands/edit/ChainJoints.h"\n',
            # A room and its layer are one place: the machine object and its coordinate systems
            # call each other.
            "app/machine/coords/CoordSystem.cpp": '#include "app/machine/Machine.h"\n',
            "app/machine/Machine.cpp": '#include "app/machine/coords/CoordSystem.h"\n',
            # A program that stands alone includes what it names, and what the programs it names do.
            "tools/Tessel/CLink.cpp": '#include "tools/Kmx40Ver/ControllerText.h"\n#include "tools/Inkwell/Inkwell.h"\n',
            "tools/Pellow/CSysParamFile.cpp": '#include "shell/settings/Profile.h"\n#include "platform/drivers/Board.h"\n',
        })
        self.assertEqual(code, 0, output)

    def test_planted_backward_includes_fail(self):
        cases = [
            ("platform/ge/Curve2d.cpp", "core/geometry/UxGePoint2d.h"),
            ("core/geometry/UxGeBezier.cpp", "core/model/document/UxMap.h"),
            ("core/model/document/UxMap.cpp", "core/model/view/UxView.h"),
            ("core/interfaces/MapInterfaces.h", "core/base/UxModule.h"),
            ("core/model/entities/UxDbText.cpp", "commands/base/Helpers.h"),
            ("commands/draw/LineCmd.cpp", "app/shell/program/ProgramSettings.h"),
            # Siblings of one rank are independent.
            ("platform/gdi/Dib.cpp", "platform/ge/Point2d.h"),
            ("app/technics/processes/TechnicsManager.cpp", "app/shell/frame/MainFrame.h"),
            # The shell's services are what planning implements, never the other way round.
            ("app/shell/services/DataSide.cpp", "app/technics/records/OutputDataFile.h"),
            # One rank per folder: the program's helpers stay below the frame they serve.
            ("app/shell/program/ProgramHelp.cpp", "app/shell/frame/MainFrame.h"),
            # Each folder of the command library has a rank of its own, the base lowest.
            ("commands/base/Helpers.cpp", "commands/draw/LineCmd.h"),
            ("commands/formats/dxf/DxfImporter.cpp", "commands/edit/ChainJoints.h"),
            ("commands/draw/LineCmd.cpp", "commands/machining/LeadAttributes.h"),
            ("commands/edit/nodes/NodeModel.cpp", "commands/attrib/EditMap.h"),
            ("commands/attrib/EditMap.cpp", "commands/edit/nodes/NodeModel.h"),
            # The programs that stand alone never include the main program nor each other beyond
            # what they name, and stand on nothing they do not use.
            ("tools/Pellow/CSysParamDlg.cpp", "app/machine/Machine.h"),
            ("tools/Inkwell/IniFile.cpp", "core/base/UxModule.h"),
            ("tools/Kmx40Ver/main.cpp", "shell/settings/Profile.h"),
            ("tools/Kmx40Ver/main.cpp", "tools/Tessel/Tessel.h"),
            ("tools/Ostrel/main.cpp", "tools/Pellow/CSysParamFile.h"),
            ("setup/CSetupApp.cpp", "tools/Inkwell/Inkwell.h"),
            ("brisko/main.cpp", "shell/settings/Profile.h"),
            ("brisko/main.cpp", "commands/base/Helpers.h"),
            # A room takes its layer's place, not a place of its own.
            ("app/machine/coords/CoordSystem.cpp", "app/machine/panel/LaserControlPanel.h"),
            ("commands/edit/nodes/NodeModel.cpp", "commands/edit/curves/BufferCmd.h"),
            # Nothing of the main program reaches a program that stands alone.
            ("app/TarvelApp.cpp", "tools/Inkwell/Inkwell.h"),
        ]
        for source, target in cases:
            with self.subTest(source=source, target=target):
                code, output = run_check({source: f'#include "{target}"\n'})
                self.assertEqual(code, 1, output)
                self.assertIn(f"{source}:1:", output)

    def test_a_folder_outside_the_table_fails(self):
        code, output = run_check({"somewhere/new/File.cpp": "int x;\n"})
        self.assertEqual(code, 1, output)
        self.assertIn("no place in the include layers", output)


if __name__ == "__main__":
    unittest.main()
