# Pastes page.css and the page's script (its modules joined: page.js in the build folder) into
# the page's markup, making the one shell file emcc fills in.
# Usage: cmake -DSHELL=shell.html -DSTYLE=page.css -DSCRIPT=page.js -DOUT=file -P inline_page.cmake
file(READ "${SHELL}" page)
file(READ "${STYLE}" style)
file(READ "${SCRIPT}" script)
string(REPLACE "@PAGE_CSS@" "${style}" page "${page}")
string(REPLACE "@PAGE_JS@" "${script}" page "${page}")
# Only a changed page is written, so that an unchanged one relinks nothing.
file(WRITE "${OUT}.new" "${page}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
