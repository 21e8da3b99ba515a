# Mesa's GL drivers that the program is tested and measured on, and what
# each needs to draw. Sourced; it defines gl_drivers and functions, and sets
# nothing else.
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh" # require

# use_llvmpipe: the program's frames as they are checked and shown are drawn
# by Mesa's llvmpipe (softpipe puts some points a pixel off), with no shader
# cache: Debian 13's llvmpipe draws the points a little elsewhere in a
# process that fills its cache than in one that reads it or has none.
use_llvmpipe() { export GALLIUM_DRIVER=llvmpipe MESA_SHADER_CACHE_DISABLE=true; }

# The GL drivers the program is tested and measured on, all Mesa's and all in
# software: llvmpipe, softpipe, zink (OpenGL on Vulkan, here on lavapipe) and
# virgl (a virtual machine's GL, here through virgl_test_server, which draws
# with llvmpipe); their packages are driver_packages (packages.sh).
gl_drivers=(llvmpipe softpipe zink virgl)

# use_driver DRIVER FOLDER: the programs started from here on draw with
# DRIVER, with no shader cache; FOLDER, private and empty, holds zink's
# runtime folder and the virgl server's log. virgl needs in_private_tmp
# first: Mesa's virgl client has one fixed socket, /tmp/.virgl_test.
use_driver() {
    unset GALLIUM_DRIVER LIBGL_ALWAYS_SOFTWARE MESA_LOADER_DRIVER_OVERRIDE
    export MESA_SHADER_CACHE_DISABLE=true
    # zink reports "XDG_RUNTIME_DIR is invalid or not set" without one.
    export XDG_RUNTIME_DIR=$2/runtime
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    case $1 in
    llvmpipe | softpipe) export GALLIUM_DRIVER=$1 ;;
    zink) export LIBGL_ALWAYS_SOFTWARE=1 MESA_LOADER_DRIVER_OVERRIDE=zink ;;
    virgl)
        require virgl_test_server virgl-server
        [ -n "${ORVANDEL_PRIVATE_TMP:-}" ] || { echo "virgl needs in_private_tmp" >&2; return 1; }
        # Started with virpipe it would connect to itself and fork without
        # end: it draws with llvmpipe.
        env GALLIUM_DRIVER=llvmpipe virgl_test_server --use-egl-surfaceless \
            >"$2/virgl.log" 2>&1 &
        VIRGL_PID=$!
        local deadline=$((SECONDS + 30))
        while :; do
            [ -S /tmp/.virgl_test ] && break
            kill -0 "$VIRGL_PID" 2>/dev/null && ((SECONDS < deadline)) ||
                { echo "virgl_test_server did not start: $(cat "$2/virgl.log")" >&2; return 1; }
            sleep 0.1
        done
        export GALLIUM_DRIVER=virpipe
        ;;
    *)
        echo "no GL driver \"$1\": one of ${gl_drivers[*]}" >&2
        return 1
        ;;
    esac
}

# stop_virgl: ends the virgl server that use_driver started, and the server
# it forked for each client.
stop_virgl() {
    [ -n "${VIRGL_PID:-}" ] || return 0
    pkill -KILL -P "$VIRGL_PID" 2>/dev/null || true
    kill -KILL "$VIRGL_PID" 2>/dev/null || true
    wait "$VIRGL_PID" 2>/dev/null || true
    VIRGL_PID=
}

# in_private_tmp SCRIPT ARGS...: runs the script again (once) in a mount
# namespace of its own, on a private_tmp: what it and what it starts make in
# /tmp (X servers' lock files and sockets, virgl's socket, scratch folders)
# stays private to them and goes with them. A user who is not root mounts as
# root of a user namespace, then runs the script as themselves again, in a
# user namespace inside that one: as root there, xterm would fail to give
# its terminal to root's tty group.
in_private_tmp() {
    case ${ORVANDEL_PRIVATE_TMP:-} in
    1) return 0 ;;
    "")
        local user=()
        [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
        exec env ORVANDEL_PRIVATE_TMP="$(id -u):$(id -g)" \
            unshare --mount --propagation private "${user[@]}" bash "$@"
        ;;
    esac
    local uid=${ORVANDEL_PRIVATE_TMP%:*} gid=${ORVANDEL_PRIVATE_TMP#*:}
    private_tmp "$PWD" "$@"
    export ORVANDEL_PRIVATE_TMP=1
    [ "$uid" -eq 0 ] || exec unshare --user --map-user="$uid" --map-group="$gid" bash "$@"
}

# private_tmp [PATH...]: in a mount namespace of this process's own, an
# empty tmpfs on /tmp (and one on /dev/shm), of /tmp's mode, where only the
# folders or files of the real /tmp that hold a PATH given or a path in the
# environment (a clone, a build or a TMPDIR there) are bound in. No overlay
# on the real /tmp: overlayfs in a user namespace refuses some states of it.
private_tmp() {
    local entry path top
    local paths=("$@")
    while IFS= read -r -d '' entry; do
        paths+=("${entry#*=}")
    done < <(env -0)
    mount -t tmpfs tmpfs /dev/shm
    mkdir /dev/shm/tmp
    mount --rbind /tmp /dev/shm/tmp
    mount -t tmpfs -o "mode=$(stat -c %a /tmp)" tmpfs /tmp
    for path in "${paths[@]}"; do
        [[ $path == /tmp/?* ]] || continue
        top=${path#/tmp/}
        top=${top%%/*}
        [ ! -e "/tmp/$top" ] && [ -e "/dev/shm/tmp/$top" ] || continue
        if [ -d "/dev/shm/tmp/$top" ]; then mkdir "/tmp/$top"; else touch "/tmp/$top"; fi
        mount --bind "/dev/shm/tmp/$top" "/tmp/$top"
    done
}
