# Run by shell_embed_resources: writes OUTPUT, a C++ source holding SCRIPT as one framed
# resource script in the section "orvane_resources" and defining FUNCTION() (see
# EmbeddedResources.h for the frame).
file(READ "${SCRIPT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR length "${hexLength} / 2")

set(frame "0x4f,0x52,0x56,0x52,0x45,0x53,0x30,0x31,")  # ORVRES01
foreach(shift 0 8 16 24)
  math(EXPR byte "(${length} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND frame "${byte},")
endforeach()
# Sixteen bytes a line. The whole text is rewritten at once: a loop taking sixteen bytes at a time
# copies the rest of the text each round (6 s of CPU for the main program's script, 0.7 s now).
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "    \\1\n" bytes "${bytes}")
# The last, shorter line.
string(REGEX REPLACE "([^\n]+)$" "    \\1\n" bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp" "// Generated from ${SCRIPT}; edit the script, not this file.
#include \"shell/localisation/EmbeddedResources.h\"
#include \"${HEADER}\"

namespace {

[[gnu::section(\"orvane_resources\"), gnu::used]] const unsigned char kResourceFrame[] = {
    ${frame}
${bytes}};

}  // namespace

const shell::ResourceCatalogue& ${FUNCTION}() {
    static const shell::ResourceCatalogue catalogue =
        shell::CatalogueFromEmbeddedFrame(kResourceFrame, sizeof kResourceFrame);
    return catalogue;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
