# The snapshots of a Wine prefix that the setup test compares: its files and
# registry, but for what Wine itself changes as programs run and what NSIS's
# uninstaller leaves, each named here. Sourced by setup.sh, after lib.sh.

# What Wine itself writes in a prefix as programs run, left out of the
# snapshots: the registry keys of the console (the settings of the console
# window that the shortcut opens), of the display adapters and monitors
# (which Wine's desktop registers anew as it starts), the network cards'
# key, empty, which Wine drops, and winedbg's settings, which it writes as
# Wine starts it for a process that crashed (seen once in 9 runs on 2 cores
# shared with four spinning processes; setup.sh checks the program's stderr,
# where a crash of its own would show). As the registry's files spell them:
# Wine 8's CurrentControlSet is Wine 10's ControlSet001, which the other
# name links to.
export WINE_KEYS
WINE_KEYS=$(printf '%s\n' 'Console' 'Software\\Wine\\WineDbg' \
    'Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards' \
    'System\\'{CurrentControlSet,ControlSet001}'\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}' \
    'System\\'{CurrentControlSet,ControlSet001}'\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}')

# snapshot FILE: the prefix's files (and each file's size) and registry,
# once every process of the prefix has ended and the registry is written
# out, without the times Wine stamps on each key and Wine's keys above; each
# line of a value begins with its key, so that a difference names it.
snapshot() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    (cd "$WINEPREFIX" && find drive_c \( -type d -printf 'd %p\n' \) -o -printf '%y %s %p\n' |
        sort -k 3 && sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' system.reg user.reg |
        awk 'BEGIN { n = split(ENVIRON["WINE_KEYS"], keys, "\n") }
            /^\[/ {
                key = substr($0, 2, index($0, "]") - 2)
                skip = 0
                for (i = 1; i <= n; i++)
                    if (key == keys[i] || index(key, keys[i] "\\\\") == 1) skip = 1
                if (!skip) print
                next
            }
            !skip { print "[" key "] " $0 }') >"$1"
}

# What the uninstaller leaves, as lines of the snapshots' difference: NSIS's
# uninstaller copies itself to %TEMP%\~nsuN.tmp\Un.exe, runs that copy,
# which deletes every file but itself, and has Windows delete it at the next
# start (docs/windows.md, "Installing it"); %TEMP% is users\NAME\Temp in
# Wine 8's prefixes and users\NAME\AppData\Local\Temp in Wine 10's. Also
# the display driver's date, which Wine 10 writes anew as its desktop
# starts; and the lines between keys.
uninstaller_own=(
    '^> [df] ([0-9]+ )?drive_c/users/[^/]+/(AppData/Local/)?Temp/~nsu[^/]*\.tmp(/Un\.exe)?$'
    '^> \[[^]]*\] "PendingFileRenameOperations"=str\(7\):"[^"]*~nsu[^"]*"$'
    '^[<>] \[[^]]*\] "DriverDateData"=hex:[0-9a-f,]*$'
    '^[<>] \[[^]]*\] ?$'
)

# changed BEFORE AFTER: the lines of two snapshots that differ, but for those.
changed() {
    diff "$1" "$2" | grep '^[<>]' | grep -Ev "${uninstaller_own[@]/#/-e}" || true
}
