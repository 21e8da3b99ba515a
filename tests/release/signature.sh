#!/usr/bin/env bash
# scripts/release signs SHA256SUMS with the key configured, and with none
# where none is: with a throwaway OpenPGP key (GnuPG's home in the test's
# scratch folder, its agent ended at the end), a release against the
# stand-ins of tests/release/standins.sh, for each way of naming the key,
# makes a SHA256SUMS.asc that gpg verifies as that key's, beside the same
# files as an unsigned release, byte for byte; a SHA256SUMS changed in any
# way then fails the verification. A key that is not in the keyring stops
# the release before it builds, with the previous dist/ kept.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib.sh"
. "$here/../../scripts/lib/command.sh"
. "$here/../../scripts/lib/apt.sh"
. "$here/../../scripts/lib/packages.sh"
need "${signing_packages[@]}"
require gpg gnupg
. "$here/standins.sh"

export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill all 2>/dev/null; gpgconf --remove-socketdir 2>/dev/null; rm -rf "$work"' EXIT
gpg --batch --passphrase '' --quick-gen-key 'Orvandel test <test@localhost>' ed25519 sign 1d \
    >"$work/key.log" 2>&1 || fail "Expected: a throwaway key; Observed: $(cat "$work/key.log")"
fingerprint=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}')
[[ $fingerprint =~ ^[0-9A-F]{40}$ ]] || fail "Expected: the throwaway key's fingerprint; Observed: \"$fingerprint\""

# release ENVIRONMENT...: scripts/release in the clone, every build made;
# sets status.
release() {
    status=0
    (cd "$clone" && env "$@" CMAKE_STANDIN=builds ORVANDEL_FREEGLUT_WINDOWS="$work/freeglut" \
        PATH="$work/bin:$PATH" scripts/release) >"$work/out" 2>&1 </dev/null || status=$?
}

# verify: status of gpg --verify on the clone's dist/, and whether the
# throwaway key made the signature (VALIDSIG, its fingerprint).
verify() {
    (cd "$clone/dist" && gpg --batch --status-fd 1 --verify SHA256SUMS.asc SHA256SUMS 2>&1) |
        grep -q "^\[GNUPG:\] VALIDSIG $fingerprint "
}

release ORVANDEL_SIGNING_KEY=
((status == 0)) || fail "unsigned: Expected: status 0; Observed: $status: $(cat "$work/out")"
bash "$here/dist.sh" "$clone/dist"
cp -a "$clone/dist" "$work/unsigned"

# how the key is named|the release's environment
cases=(
    "ORVANDEL_SIGNING_KEY|ORVANDEL_SIGNING_KEY=$fingerprint"
    "git config orvandel.signingKey|-u ORVANDEL_SIGNING_KEY"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name environment <<<"$case"
    git -C "$clone" config --unset orvandel.signingKey || true
    [ "$name" = ORVANDEL_SIGNING_KEY ] || git -C "$clone" config orvandel.signingKey "$fingerprint"
    release $environment
    ((status == 0)) || fail "$name: Expected: status 0; Observed: $status: $(cat "$work/out")"
    grep -q "signed with the OpenPGP key $fingerprint" "$work/out" ||
        fail "$name: Expected: the key's fingerprint in the output; Observed: $(cat "$work/out")"
    bash "$here/dist.sh" "$clone/dist" --signed
    verify || fail "$name: Expected: gpg to verify SHA256SUMS.asc as the key's; Observed: $(cd "$clone/dist" &&
        gpg --batch --verify SHA256SUMS.asc SHA256SUMS 2>&1)"
    differ=$(diff -r -x SHA256SUMS.asc "$work/unsigned" "$clone/dist" 2>&1) ||
        fail "$name: Expected: the files of an unsigned release, byte for byte; Observed: $differ"
    echo "$name: SHA256SUMS.asc verified as the key's; the other files those of an unsigned release"
done

# ORVANDEL_SIGNING_KEY set and empty: unsigned, whatever git config says.
release ORVANDEL_SIGNING_KEY=
((status == 0)) && [ ! -e "$clone/dist/SHA256SUMS.asc" ] ||
    fail "ORVANDEL_SIGNING_KEY empty: Expected: status 0 and no SHA256SUMS.asc; Observed: $status: $(ls "$clone/dist")"
git -C "$clone" config --unset orvandel.signingKey

# A changed SHA256SUMS beside the signature of the first.
release ORVANDEL_SIGNING_KEY="$fingerprint"
cp "$clone/dist/SHA256SUMS" "$work/signed"
# change|run in dist/
changes=(
    "a sum changed|sed -i '1s/^./0/;1s/^00/11/' SHA256SUMS"
    "a line deleted|sed -i 2d SHA256SUMS"
    "cut short|truncate -s -20 SHA256SUMS"
    "a line added|echo \"\$(sha256sum <SHA256SUMS | cut -c1-64)  extra.deb\" >>SHA256SUMS"
)
for change in "${changes[@]}"; do
    IFS='|' read -r name command <<<"$change"
    cp "$work/signed" "$clone/dist/SHA256SUMS"
    (cd "$clone/dist" && eval "$command")
    ! cmp -s "$work/signed" "$clone/dist/SHA256SUMS" || fail "$name: Expected: a changed SHA256SUMS; Observed: the same"
    status=0
    said=$(cd "$clone/dist" && gpg --batch --verify SHA256SUMS.asc SHA256SUMS 2>&1) || status=$?
    ((status != 0)) || fail "$name: Expected: gpg --verify to fail; Observed: status 0: $said"
    echo "SHA256SUMS, $name: gpg --verify status $status: $(grep -m 1 -o 'BAD signature.*' <<<"$said" || echo "$said" | tail -n 1)"
done

# A key not in the keyring: refused before any build.
cp "$work/signed" "$clone/dist/SHA256SUMS"
rm -f "$work/calls"
release ORVANDEL_SIGNING_KEY=0x0123456789ABCDEF
((status == 1)) && grep -q 'no secret OpenPGP key "0x0123456789ABCDEF"' "$work/out" ||
    fail "an unknown key: Expected: status 1 and \"no secret OpenPGP key\"; Observed: $status: $(cat "$work/out")"
[ ! -e "$work/calls" ] || fail "an unknown key: Expected: no build; Observed: $(cat "$work/calls")"
cmp -s "$work/signed" "$clone/dist/SHA256SUMS" || fail "an unknown key: Expected: the previous dist/ kept"
echo "an unknown key: status 1 before any build, the previous dist/ kept"
