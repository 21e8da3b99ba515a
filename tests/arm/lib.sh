# The Debian architectures whose programs the tests run here: how to tell
# one's program by its ELF header, and what runs it on this machine, from
# the table of targets. Sourced.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/targets.sh"

# use_architecture ARCH: sets machine, page_size and emulator to that
# architecture's entry in the table; fails for one not in it.
use_architecture() {
    target "$1" || return 1
    machine=$target_machine page_size=$target_page_size emulator=$target_emulator
}

# elf_machine PROGRAM: its "Machine; Flags" (e.g. "AArch64; 0x0"), by
# readelf's labels in the C locale (it translates them).
elf_machine() {
    LC_ALL=C readelf -h "$1" | awk -F': *' '
        $1 ~ /^ *Machine$/ { machine = $2 }
        $1 ~ /^ *Flags$/ { flags = $2 }
        END { print machine "; " flags }'
}

# beyond_baseline ARCH PROGRAM: what in the program asks for more than
# Debian's baseline for ARCH, one finding a line; nothing where it asks for
# no more. For an architecture it has no rule for, it says so and fails:
# nothing checked is no pass. amd64 (x86-64, with SSE2 at most): the
# instructions of later extensions that a compiler emits (SSE3 to SSE4.2,
# POPCNT, LZCNT, BMI, MOVBE, ADX, and all of AVX, whose mnemonics begin
# with v, and its registers). armhf (ARMv7-A with VFPv3-D16; no NEON, no integer division):
# the attributes that GCC records from -march, -mcpu and -mfpu (readelf -A).
# arm64 (ARMv8.0-A): its programs carry no such attributes, so the code:
# the instructions of later versions that a compiler emits (atomics,
# rounding, dot products, half-precision, pointer authentication outside
# the hint space, SVE).
beyond_baseline() {
    case $1 in
    amd64)
        LC_ALL=C objdump -d --no-show-raw-insn "$2" | awk -F'\t' '
            NF >= 2 {
                split($2, word, " "); op = word[1]; args = word[2]
                if ((op ~ /^v/ && op !~ /^ver[rw]$/) || args ~ /%([yz]mm[0-9]|k[0-7])/ ||
                    op ~ /^(addsubp[sd]|hadd[ps][sd]|hsubp[sd]|lddqu|movddup|movs[hl]dup|fisttp[sl]?|monitor|mwait)$/ ||
                    op ~ /^(pshufb|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|psign[bwd]|pabs[bwd]|palignr)$/ ||
                    op ~ /^(blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend(vb|w)|pcmpeqq|pextr[bdq]|phminposuw|pinsr[bdq]|pmax(sb|sd|ud|uw)|pmin(sb|sd|ud|uw)|pmov[sz]x(bw|bd|bq|wd|wq|dq)|pmuldq|pmulld|ptest|round[ps][sd])$/ ||
                    op ~ /^(crc32[bwlq]?|pcmp[ei]str[im]|pcmpgtq|popcnt[wlq]?|lzcnt[wlq]?|tzcnt[wlq]?|movbe[wlq]?|adcx[lq]?|adox[lq]?)$/ ||
                    op ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)[lq]?$/)
                    print "an instruction beyond x86-64 with SSE2 at" $1 " " op " " args
            }' | head -n 5
        ;;
    armhf)
        LC_ALL=C readelf -A "$2" | awk -F': ' '
            BEGIN {
                allowed["Tag_CPU_arch"] = "v4|v4T|v5T|v5TE|v5TEJ|v6|v6KZ|v6T2|v6K|v7"
                allowed["Tag_CPU_arch_profile"] = "Application"
                allowed["Tag_FP_arch"] = "VFPv1|VFPv2|VFPv3-D16"
                allowed["Tag_Advanced_SIMD_arch"] = "No"
                allowed["Tag_DIV_use"] = "Allowed in Thumb-ISA, v7-R or v7-M|Not allowed"
            }
            { tag = $1; sub(/^ */, "", tag) }
            tag in allowed && index("|" allowed[tag] "|", "|" $2 "|") == 0 {
                print tag ": " $2 "; the baseline allows: " allowed[tag]
            }'
        ;;
    arm64)
        command -v aarch64-linux-gnu-objdump >/dev/null ||
            { echo "no aarch64-linux-gnu-objdump: install Debian's binutils-aarch64-linux-gnu"; return; }
        aarch64-linux-gnu-objdump -d --no-show-raw-insn "$2" | awk -F'\t' '
            NF >= 3 {
                op = $2; args = $3
                if (op ~ /^(cas|casp|swp|ld(add|clr|eor|set|smax|smin|umax|umin)|st(add|clr|eor|set|smax|smin|umax|umin))(a|al|l)?(b|h)?$/ ||
                    op ~ /^(sqrdmlah|sqrdmlsh|sdot|udot|usdot|sudot|fjcvtzs|fcmla|fcadd|ldapr|ldaprb|ldaprh|frint(32|64)[xz]|cfinv|axflag|xaflag|bf(cvt|cvtn|cvtn2|dot|mlalb|mlalt|mmla)|[su]mmla|usmmla)$/ ||
                    op ~ /^ldapur|^stlur/ ||
                    op ~ /^((pac|aut)(ia|ib|da|db|iza|izb|dza|dzb)|pacga|xpac[id]|reta[ab]|bra[ab]z?|blra[ab]z?|ldra[ab]|ereta[ab])$/ ||
                    (op ~ /^f/ && op !~ /^fcvt[ln]?2?$/ && (args ~ /^h[0-9]/ || args ~ /\.[48]h/)) ||
                    args ~ /(^|[ ,{])z[0-9]+\./)
                    print "an instruction of a later ARMv8 or SVE at" $1 " " op " " args
            }' | head -n 5
        ;;
    *)
        echo "no baseline rule for $1: beyond_baseline (tests/arm/lib.sh) has rules for amd64, arm64 and armhf"
        return 1
        ;;
    esac
}
