# What every command in scripts/ does first, after setting root. Sourced; it
# defines command_setup and sets nothing itself.

# command_setup: whatever the user's locale, sorts and comparisons go by C's
# collation and numbers are read and written in C's form; messages and the
# charset stay the user's. LC_ALL, which would override both, is moved to
# LANG. Tools whose messages are parsed run with LC_ALL=C where they are
# called. Ctrl+C ends the command with 130, once the step it interrupted has
# ended, even one that takes the signal and exits on its own (apt-get); the
# command's EXIT trap cleans up.
command_setup() {
    if [ -n "${LC_ALL:-}" ]; then
        export LANG=$LC_ALL
        unset $(compgen -v LC_)
    fi
    export LC_COLLATE=C LC_NUMERIC=C
    trap 'exit 130' INT
}
