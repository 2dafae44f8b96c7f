#!/usr/bin/env bash
# Installs the Debian package into a fresh, minimal Debian 12 (debootstrap into a scratch folder,
# then chroot) the way a user would, with apt-get pulling in what it needs, and checks that the
# installed programs run: telvio-cli finds the simulated meter and downloads its log, telvio
# starts and stays up, the help files and manual pages are in place, and removal takes it away.
#   sudo bash scripts/check-deb-install.sh [telvio_<version>_<arch>.deb]
# Needs root (debootstrap, chroot, mounts) and the network to Debian's mirror; run by hand.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
deb="$(realpath "${1:-$(ls telvio_*.deb | head -n 1)}")"
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap
bash scripts/build.sh build --target metersim_exe >/dev/null

root="$(mktemp -d /tmp/telvio-deb-root.XXXXXX)"
chmod 755 "$root" # apt downloads as its own user
meter=""
cleanup() {
    [ -n "$meter" ] && kill "$meter" 2>/dev/null || true
    for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
    rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
cp /etc/resolv.conf "$root/etc/"
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive HOME=/root bash -c "$1"; }

in_root "apt-get update -qq && apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
echo "installed: $(in_root "dpkg-query -W -f='\${Package} \${Version}' telvio")"
for f in /usr/bin/telvio /usr/bin/telvio-cli /usr/bin/telvio-collect /usr/share/telvio/help.txt \
    /usr/share/telvio/HelpOther.txt /usr/share/man/man1/telvio.1.gz \
    /usr/share/man/man1/telvio-cli.1.gz /usr/share/man/man8/telvio-collect.8.gz \
    /lib/systemd/system/telvio-collect.service /usr/share/applications/org.telvio.Telvio.desktop; do
    [ -e "$root$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done

# The simulated meter runs outside; its pseudo-terminal is visible inside through /dev/pts.
out="$root/tmp/meter.out"
./build/tools/metersim/metersim --profile percent-log --log 25 >"$out" &
meter=$!
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
port="$(head -n 1 "$out")"
in_root "telvio-cli status -p $port"
lines="$(in_root "telvio-cli log -p $port" | wc -l)"
[ "$lines" -eq 26 ] || { echo "log: $lines lines, expected a header and 25 readings" >&2; exit 1; }

# The collector's user, in the serial ports' group; its example configuration checks.
in_root "id -nG telvio" | grep -qw dialout || { echo "no telvio user in dialout" >&2; exit 1; }
in_root "telvio-collect --check /usr/share/doc/telvio/examples/collect.ini >/dev/null"

# The window program on the same meter, without a display: it must start and keep running.
mkdir -p "$root/root/.config/Telvio"
printf '[Settings]\nCOM=%s\nBaud=9600\n' "$port" >"$root/root/.config/Telvio/Telvio.conf"
printf '[Settings]\nFirstRun=False\n' >"$root/root/.config/Telvio/telvio.conf"
in_root "QT_QPA_PLATFORM=offscreen timeout 5 telvio" && status=0 || status=$?
[ "$status" -eq 124 ] || { echo "telvio ended by itself (exit $status)" >&2; exit 1; }

in_root "apt-get remove -y -qq telvio >/dev/null"
[ ! -e "$root/usr/bin/telvio" ] || { echo "telvio still there after removal" >&2; exit 1; }
echo "package installs, runs and is removed cleanly on a fresh Debian 12"
