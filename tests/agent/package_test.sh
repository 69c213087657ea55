#!/usr/bin/env bash
# Builds the agent's .deb with cpack into a temporary folder and checks what it holds.
set -euo pipefail
build_dir=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb="$out/palvorin-agent_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "missing $deb"; ls "$out"; exit 1; }
contents=$(dpkg-deb -c "$deb")
fail=0
expect() {
    if ! grep -Eq "$1" <<<"$contents"; then echo "not in the package: $1"; fail=1; fi
}
expect '^-rwxr-xr-x root/root .* \./usr/bin/palvorin-agent$'
expect '^-rwxr-xr-x root/root .* \./usr/bin/palvorin-agent-session$'
expect '^-rwxr-xr-x root/root .* \./usr/bin/palvorin-agent-sender$'
expect '^-rw-r--r-- root/root .* \./lib/systemd/system/palvorin-agent\.service$'
expect '^-rw-r--r-- root/root .* \./etc/xdg/autostart/palvorin-agent-session\.desktop$'
expect '^-rw-r--r-- root/root .* \./usr/share/applications/palvorin-agent-chat\.desktop$'
expect '^-rw------- root/root .* \./etc/palvorin/agent\.conf$'
control=$(dpkg-deb -I "$deb")
for f in postinst prerm postrm conffiles; do
    grep -q " $f" <<<"$control" || { echo "no $f in the control archive"; fail=1; }
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/palvorin-agent.service | grep -qx 'KillMode=mixed' \
    || { echo "the unit lets systemd stop the sender before the service has handed it the last events"; fail=1; }
dpkg-deb -I "$deb" postinst | grep -q 'systemctl enable palvorin-agent.service' || { echo "postinst does not enable the unit"; fail=1; }
dpkg-deb -I "$deb" conffiles | grep -qx '/etc/palvorin/agent.conf' || { echo "config is not a conffile"; fail=1; }
grep -q '^ *Depends:.*libqt6core6' <<<"$control" || { echo "no library dependencies"; fail=1; }
grep -q '^ *Depends:.*libwayland-client0' <<<"$control" || { echo "no Wayland client library for the helper"; fail=1; }
grep -q '^ *Recommends:.*qt6-wayland' <<<"$control" || { echo "the helper's Wayland platform plugin is not recommended"; fail=1; }
for driver in libqt6sql6-sqlite libqt6sql6-psql; do
    grep -q "^ *Depends:.*$driver" <<<"$control" || { echo "no $driver for the sender"; fail=1; }
done
if [ $fail -ne 0 ]; then echo "$contents"; echo "$control"; exit 1; fi
echo "package ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"
