#!/usr/bin/env bash
# The setup program ($SETUP) under Wine, in a 32-bit or a 64-bit prefix
# (WINEARCH), silently, as a user goes through it: it installs the zip's
# files in %ProgramFiles%\Orvandel as Windows gives it to a 32-bit program
# (C:\Program Files on 32-bit Windows, C:\Program Files (x86) on 64-bit), a
# Start-menu shortcut "Orvandel" that starts the program, and one Add/Remove
# Programs entry "Orvandel" 1.0.0 in the 32-bit programs' registry view, with
# the installed program as its icon and an uninstall command, also when
# installed twice; that command, run as Windows runs it, takes all of it away
# again: the prefix's files and registry are then as they were before, but
# for what Wine itself changes, named below. The same for each folder of a
# table (/D=): never over a user's files, and one copy at a time.
. "$(dirname "$0")/lib.sh"
: "${SETUP:?path of the setup program}" "${VERSION:?the version it installs}"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvandel'
# The 32-bit cmd.exe (system32's on 32-bit Windows, syswow64's on 64-bit),
# and the %ProgramFiles% that Windows gives it there.
case $WINEARCH in
win32) cmd32='C:\windows\system32\cmd.exe' program_files='C:\Program Files' ;;
win64) cmd32='C:\windows\syswow64\cmd.exe' program_files='C:\Program Files (x86)' ;;
*) fail "WINEARCH: Expected win32 or win64, Observed $WINEARCH" ;;
esac
# The zip's files, beside which the tests found its orvandel.exe.
zip_tree=$(dirname "$(dirname "$ORVANDEL")")

. "$(dirname "$0")/snapshot.sh"

# unix_path WINDOWS-PATH
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# oem_code_page: the prefix's OEM code page, as iconv names it, in which
# cmd reads a batch file and Windows programs write to a pipe.
oem_code_page() {
    local page
    page=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP 2>/dev/null |
        tr -d '\r' | awk '$1 == "OEMCP" {print $3}')
    [ -n "$page" ] || fail "no OEM code page (OEMCP) in the prefix's registry"
    echo "CP$page"
}

# uninstall_value NAME: a value of the Add/Remove Programs entry, in the
# 32-bit registry view (under Wow6432Node on 64-bit Windows).
uninstall_value() {
    wine reg query "$uninstall_key" /v "$1" /reg:32 2>/dev/null | iconv -f "$oem" -t UTF-8 |
        tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}

# installed_where: the Windows folders that hold an installed orvandel.exe
# (as FOLDER\bin\orvandel.exe), one a line.
installed_where() {
    (cd "$WINEPREFIX/drive_c" && find . -path '*/bin/orvandel.exe') |
        sed -e 's|^\./|C:/|' -e 's|/bin/orvandel\.exe$||' | tr / '\\'
}

# check_installed DIR: DIR (a Unix path) holds the zip's files and the
# uninstaller.
check_installed() {
    local file
    for file in bin/orvandel.exe README.txt; do
        cmp -s "$zip_tree/$file" "$1/$file" || fail "$1/$file is not the zip's $file"
    done
    [ -f "$1/Uninstall.exe" ] || fail "no Uninstall.exe in $1"
}

# prefix_pid PATTERN: a process of this prefix whose command line matches.
prefix_pid() {
    local pid
    for pid in $(pgrep -f -- "$1"); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            echo "$pid" && return 0
    done
    return 1
}

# open_window: the program's window is up and it draws; ends it.
open_window() {
    local pid captures lit deadline
    window=$(demo_window)
    pid=$(prefix_pid '[Oo]rvandel\.exe') || fail "no orvandel.exe process beside its window"
    demo=$pid
    started+=("$pid")
    # Started from the shortcut, its window opens where its console window
    # is, and with no window manager to stack them the console's window can
    # land over it: a capture then shows the console, whatever the program
    # draws (docs/windows.md, "Tested under Wine"). So before each capture the
    # program's window is raised, as a user's click on it would; and until
    # the first frame it shows what was under it, the console's cursor too.
    # Wait until it shows more white pixels than half the cloud's points,
    # which only a frame does.
    deadline=$((SECONDS + 30))
    for ((captures = 1; ; captures++)); do
        xdotool windowraise "$window" 2>/dev/null || true # capture says if the program has gone
        capture "$window" "$work/shown.ppm"
        lit=$(convert "$work/shown.ppm" -fill black +opaque white -format '%[fx:round(mean.r*w*h)]' info:)
        ((lit <= 5000)) || break
        ((SECONDS < deadline)) ||
            fail "no frame in the window within 30 s of its first capture ($captures captures): $lit white pixels"
        sleep 0.1
    done
    live_frames "$window" --rand msvcrt
    end_exe
}

# run_setup [/D=WINDOWS-DIR]: runs the setup program silently, as typed at a
# command prompt: /D= is the last argument, unquoted. cmd reads a batch file
# in the prefix's OEM code page. Returns its status.
run_setup() {
    printf '"%s" /S %s\r\n' "$(wine winepath -w "$SETUP" 2>/dev/null | tr -d '\r')" "$*" |
        iconv -f UTF-8 -t "$oem" >"$work/setup.bat" ||
        fail "setup /S $*: the command has letters that code page $oem has not"
    wine cmd /c "$(wine winepath -w "$work/setup.bat" 2>/dev/null | tr -d '\r')" >"$work/setup.log" 2>&1
}

# setup DIR [/D=WINDOWS-DIR]: installs silently, checks what it installed in
# DIR (a Windows path).
setup() {
    local windows_dir=$1 unix_dir
    shift
    run_setup "$@" || fail "setup /S $*: $(cat "$work/setup.log")"
    unix_dir=$(unix_path "$windows_dir")
    [ -f "$unix_dir/bin/orvandel.exe" ] ||
        fail "setup /S $*: Expected the program in $windows_dir, Observed it in: $(installed_where)"
    check_installed "$unix_dir"
    [ "$(uninstall_value DisplayName)" = Orvandel ] ||
        fail "Add/Remove entry's name: $(uninstall_value DisplayName)"
    [ "$(uninstall_value DisplayVersion)" = "$VERSION" ] ||
        fail "Add/Remove entry's version: Expected $VERSION, Observed $(uninstall_value DisplayVersion)"
    [ "$(uninstall_value UninstallString)" = "\"$windows_dir\\Uninstall.exe\"" ] ||
        fail "uninstall command: Expected \"$windows_dir\\Uninstall.exe\", Observed $(uninstall_value UninstallString)"
    [ "$(uninstall_value DisplayIcon)" = "$windows_dir\\bin\\orvandel.exe" ] ||
        fail "Add/Remove entry's icon: Expected $windows_dir\\bin\\orvandel.exe, Observed $(uninstall_value DisplayIcon)"
    if [ "$WINEARCH" = win64 ] && wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1; then
        fail "Expected the Add/Remove entry in the 32-bit registry view only, Observed it in the 64-bit view"
    fi
    echo "installed in $windows_dir, with an Add/Remove entry Orvandel $VERSION"
}

# shortcuts: the Start-menu shortcuts named Orvandel, one a line.
shortcuts() { find "$WINEPREFIX/drive_c" -iname 'Orvandel.lnk'; }

# uninstall_entries: how many Add/Remove Programs entries are named Orvandel.
uninstall_entries() {
    snapshot "$work/entries"
    grep -c '\] "DisplayName"="Orvandel"$' "$work/entries" || true
}

# as_before WHEN: the prefix's files and registry are as they were before
# the first install, but for what Wine changes itself.
as_before() {
    local left
    snapshot "$work/after"
    left=$(changed "$work/before" "$work/after")
    [ -z "$left" ] || fail "$1: Expected the prefix as it was before, Observed (< before, > after):"$'\n'"$left"
}

# uninstall DIR: runs the entry's uninstall command, silently, as Windows
# runs it, and waits for the copy of itself that the uninstaller starts from
# %TEMP% (~nsuN.tmp) and leaves to do the work; then all is as before. The
# copy is the wineserver's from the moment it is started, before the
# uninstaller returns, but its command line names it only later, a while
# later on a busy machine: so the test waits for every process of the
# prefix to end, and the wineserver with the last.
uninstall() {
    local command program
    command=$(uninstall_value UninstallString)
    # A quoted program's path, which Windows runs with /S added.
    program=${command#\"}
    program=${program%\"}
    wine "$program" /S >"$work/uninstall.log" 2>&1 || fail "$command /S: $(cat "$work/uninstall.log")"
    timeout 120 wineserver -w ||
        fail "Expected the uninstaller's copy ended within 120 s, Observed still running:" \
            "$(prefix_processes)"
    [ ! -e "$(unix_path "$1")" ] || fail "$1 is still there: $(find "$(unix_path "$1")")"
    [ -z "$(shortcuts)" ] || fail "shortcut left: $(shortcuts)"
    wine reg query "$uninstall_key" /reg:32 >/dev/null 2>&1 && fail "the Add/Remove entry is still there"
    as_before "uninstalled from $1"
    echo "uninstalled from $1: all as it was before"
}

# A user's folder, with files of their own that a setup program would have
# too, and one whose name is beyond ASCII.
user_folder='C:\Mes outils'
make_user_folder() {
    mkdir -p "$work/user/bin"
    printf 'their own README\r\n' >"$work/user/README.txt"
    printf 'their notes\r\n' >"$work/user/notes é.txt"
    printf 'their program\r\n' >"$work/user/bin/other.exe"
    cp -r "$work/user" "$(unix_path "$user_folder")"
}
user_files_kept() {
    diff -r "$work/user" "$(unix_path "$user_folder")" >"$work/user.diff" 2>&1 ||
        fail "$1: Expected the user's folder $user_folder as they left it, Observed:"$'\n'"$(cat "$work/user.diff")"
}

# refused DIR [INSTALLED]: setup refuses /D=DIR, where the user's files are,
# and changes nothing: the copy installed in INSTALLED is still there, whole.
refused() {
    local status=0
    run_setup "/D=$1" || status=$?
    [ "$status" -eq 2 ] ||
        fail "setup /S /D=$1, a folder of the user's: Expected status 2 (refused), Observed $status"
    user_files_kept "setup /S /D=$1"
    if [ -n "${2:-}" ]; then
        [ "$(uninstall_value UninstallString)" = "\"$2\\Uninstall.exe\"" ] ||
            fail "after setup refused $1: Expected the entry of the copy in $2, Observed $(uninstall_value UninstallString)"
        check_installed "$(unix_path "$2")"
    else
        as_before "setup refused $1"
    fi
    echo "refused $1, a folder of the user's, and changed nothing"
}

# Wine names a prefix's files in the locale's character set: in the C
# locale's, ASCII, Debian 13's Wine makes no file or folder with a letter
# beyond it ("File not found"), which the setup program is given here. Such
# a name is a UTF-8 locale's, as a user who types one has.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
start_wine
seen=$(wine "$cmd32" /c echo %ProgramFiles% 2>/dev/null | tr -d '\r')
[ "$seen" = "$program_files" ] ||
    fail "%ProgramFiles% of a 32-bit program in a $WINEARCH prefix: Expected $program_files, Observed $seen"
echo "$WINEARCH: a 32-bit program's %ProgramFiles% is $program_files"
oem=$(oem_code_page)
make_user_folder
snapshot "$work/before"

setup "$program_files\\Orvandel"
shortcut=$(shortcuts)
[ "$(wc -l <<<"$shortcut")" -eq 1 ] && [ -n "$shortcut" ] ||
    fail "Start-menu shortcuts named Orvandel: $shortcut"
[[ $shortcut == */Start\ Menu/Programs/* ]] || fail "the shortcut is not in the Start menu: $shortcut"
wine start /unix "$shortcut" >"$work/start.log" 2>&1 || fail "start $shortcut: $(cat "$work/start.log")"
open_window
echo "the Start-menu shortcut starts it"

ORVANDEL=$(unix_path "$program_files\\Orvandel\\bin\\orvandel.exe")
start_demo
open_window
[ ! -s "$work/demo.err" ] || fail "the installed program's stderr: Expected nothing, Observed $(cat "$work/demo.err")"
echo "the installed program opens its window"

setup "$program_files\\Orvandel"
[ "$(uninstall_entries)" -eq 1 ] ||
    fail "after a second install: $(uninstall_entries) Add/Remove entries named Orvandel"
echo "installed twice: one entry"
uninstall "$program_files\\Orvandel"

# The folders given with /D=, a case a row, one after the other; setup must
# refuse those marked "refused:" and install in the others, each copy
# replacing the one before it.
cases=(
    'C:\Games\Orvandel demo'                      # spaces, in a parent folder it makes
    'C:\Jeux vidéo\Orvändel démo'                 # beyond ASCII, in a parent it makes
    "$user_folder\\Orvandel"                      # a new folder in the user's folder
    "refused:$user_folder"                        # the user's folder itself
    "C:\\Outils\\A|refused:$user_folder|C:\\Jeux\\B" # A, then B
)
for case in "${cases[@]}"; do
    IFS='|' read -ra folders <<<"$case"
    installed=
    for folder in "${folders[@]}"; do
        if [[ $folder == refused:* ]]; then
            refused "${folder#refused:}" "$installed"
            continue
        fi
        setup "$folder" "/D=$folder"
        if [ -n "$installed" ]; then
            [ ! -e "$(unix_path "$installed")" ] ||
                fail "installed in $folder after $installed: Expected the copy in $installed gone, Observed" \
                    "$(find "$(unix_path "$installed")")"
            [ "$(uninstall_entries)" -eq 1 ] ||
                fail "installed in $folder after $installed: $(uninstall_entries) Add/Remove entries named Orvandel"
            echo "the copy in $installed replaced by the one in $folder"
        fi
        installed=$folder
    done
    [ -z "$installed" ] || uninstall "$installed"
    user_files_kept "$case"
done
