#!/bin/sh
# Signing as script/package --windows --sign and --attach do it, with an authority the
# test makes, offline: the staged talve.exe, the uninstaller and the installer are
# signed (SHA-256, timestamped by a server of the test's own on the loopback address),
# osslsigncode's verify accepts each against that authority, also after the signing
# certificate has expired, and refuses each with one byte changed; the signatures
# attached to a new build give the signed files byte for byte. Leaves the signed
# installer and its talve.exe in OUT for the install under Wine. The zip's talve.exe,
# signed apart, is the installer's.
#   signing.sh BUILD NSIS_SCRIPT OUT
set -eu
build=$(cd "$1" && pwd)
nsis_script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
mkdir -p "$3"
out=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}

# The authority, a code-signing certificate valid for a day and a timestamping one.
cd "$work"
cat >authority.cnf <<EOF
[req]
distinguished_name = names
[names]
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign
[code]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, codeSigning
[timestamps]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
[tsa]
default_tsa = server
[server]
serial = $work/serial
signer_cert = $work/timestamps.pem
signer_key = $work/timestamps.key
certs = $work/authority.pem
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
ess_cert_id_alg = sha256
EOF
quiet() { "$@" >log 2>&1 || fail "$* failed: $(cat log)"; }
quiet openssl req -x509 -new -newkey rsa:2048 -nodes -keyout authority.key -out authority.pem \
    -days 3650 -subj "/CN=TALVE test authority" -config authority.cnf -extensions authority
for use in code:1 timestamps:3650; do
    name=${use%:*}
    quiet openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" \
        -subj "/CN=TALVE test $name" -config authority.cnf
    quiet openssl x509 -req -in "$name.csr" -CA authority.pem -CAkey authority.key \
        -CAcreateserial -days "${use#*:}" -out "$name.pem" -extfile authority.cnf -extensions "$name"
done
echo 01 >serial
# A password with a space and a quote, which must reach osslsigncode whole.
printf "it's a secret\n" >password
quiet openssl pkcs12 -export -inkey code.key -in code.pem -certfile authority.pem \
    -passout file:password -out code.p12

python3 "$here/timestamp_server.py" authority.cnf url &
server=$!
tries=0
until [ -s url ]; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || fail "the timestamp server did not start in 10 s"
    sleep 0.05
done

# As script/package does, into OUT/NAME: the stage and the installer with its uninstaller,
# dated alike (strip dates a program by the clock otherwise).
SOURCE_DATE_EPOCH=$(date +%s)
export SOURCE_DATE_EPOCH
make_installer() {
    rm -rf "${out:?}/$1"
    mkdir -p "$out/$1"
    cmake -DBUILD="$build" -DSTAGE="$out/$1/stage" -DINSTALLER="$out/$1/talve-win64-setup.exe" \
        -DMAKENSIS=makensis -DNSIS_SCRIPT="$nsis_script" -DUNINSTALLER_COPY="$out/$1/desinstalar.exe" \
        -P "$source_dir/cmake/StageForWindows.cmake" >"$work/log" 2>&1 \
        || fail "making the $1 installer failed: $(cat "$work/log")"
}
TALVE_SIGNING=sign TALVE_SIGNATURES=$work/signatures TALVE_SIGN_PKCS12=$work/code.p12 \
    TALVE_SIGN_PASSWORD_FILE=$work/password TALVE_SIGN_TIMESTAMP=$(cat url)
export TALVE_SIGNING TALVE_SIGNATURES TALVE_SIGN_PKCS12 TALVE_SIGN_PASSWORD_FILE TALVE_SIGN_TIMESTAMP
mkdir signatures
make_installer signed
# The zip's talve.exe, staged and signed apart, is the installer's.
cmake -DBUILD="$build" -DSTAGE="$work/zip-stage" -P "$source_dir/cmake/StageForWindows.cmake" \
    || fail "staging talve.exe for the zip failed"
cmp -s "$work/zip-stage/talve.exe" "$out/signed/stage/talve.exe" \
    || fail "the zip's signed talve.exe is not the installer's"
signed="$out/signed/stage/talve.exe $out/signed/desinstalar.exe $out/signed/talve-win64-setup.exe"
for name in talve.exe desinstalar.exe talve-win64-setup.exe; do
    [ -s "signatures/$name.p7s" ] || fail "no signature of $name was written"
done

# Two days on, the certificate has expired; the timestamp shows it was valid at signing.
later=$(($(date +%s) + 2 * 86400))
for file in $signed; do
    said=$(osslsigncode verify -CAfile authority.pem -TSA-CAfile authority.pem -time "$later" \
        -in "$file" 2>&1) || fail "osslsigncode refused the signed ${file#"$out"/}: $said"
    cp "$file" changed.exe
    # A byte inside what the signature covers: past the headers, before the signature.
    printf 'X' | dd of=changed.exe bs=1 seek=4096 conv=notrunc 2>/dev/null
    ! osslsigncode verify -CAfile authority.pem -TSA-CAfile authority.pem -in changed.exe >/dev/null 2>&1 \
        || fail "osslsigncode accepted ${file#"$out"/} with one byte changed"
    echo "${file#"$out"/}: signed, timestamped, verified; refused with one byte changed"
done

# The signatures alone, attached to a new build.
TALVE_SIGNING=attach TALVE_SIGN_CAFILE=$work/authority.pem
export TALVE_SIGN_CAFILE
unset TALVE_SIGN_PKCS12 TALVE_SIGN_PASSWORD_FILE TALVE_SIGN_TIMESTAMP
make_installer attached
for file in $signed; do
    cmp -s "$file" "$(echo "$file" | sed 's|/signed/|/attached/|')" \
        || fail "the signatures attached to a new build do not give the signed ${file#"$out"/}"
done
echo "the signatures attached to a new build give the signed files byte for byte"
