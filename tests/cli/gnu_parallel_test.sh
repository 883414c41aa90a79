#!/usr/bin/env bash
# The README's recipes for many photos with GNU parallel, run for real: on
# one machine, a process a photo; and over several machines in parallel's
# remote mode, with --ssh set to a stand-in that runs each command in a
# folder of its own per host, as a remote host would (its own home, no
# settings file of the user's): each job works in a folder of its own there
# (--workdir ...), where --transferfile sends the choices and the photo,
# each output comes back with --return, and --cleanup leaves nothing on the
# hosts. The returned outputs must equal a
# local run's, byte for byte.
#
# usage: gnu_parallel_test.sh <path to vellumark-cli>
set -uo pipefail

cli=$(readlink -f "$1")
for tool in parallel rsync convert; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
unset DISPLAY WAYLAND_DISPLAY
# parallel writes the remote commands for the shell $SHELL names and sends
# nothing that runs without one; the stand-in hosts run bash.
export SHELL=/bin/bash
work=$(mktemp -d /tmp/vm-cli-parallel.XXXXXX)
trap 'rm -rf "$work"' EXIT
# parallel keeps its own files under the home folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PATH="$(dirname "$cli"):$PATH"
mkdir -p "$XDG_CONFIG_HOME" "$work/hosts"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The stand-in for ssh: [options] HOST [--] COMMAND..., the command run by a
# shell in the host's own folder, which is its home, as sshd runs it.
stand_in="$work/ssh-stand-in"
cat >"$stand_in" <<EOF
#!/usr/bin/env bash
while [ \$# -gt 0 ]; do
  case \$1 in
    -o | -p | -l | -i | -S | -O | -F | -e) shift 2 ;;
    --) shift; break ;;
    -*) shift ;;
    *) break ;;
  esac
done
host=\$1
shift
[ "\${1:-}" = -- ] && shift
echo "\$host" >>"$work/hosts.log"
home="$work/hosts/\$host"
mkdir -p "\$home"
cd "\$home" || exit 255
HOME="\$home" XDG_CONFIG_HOME="\$home/.config" exec bash -c "\$*"
EOF
chmod +x "$stand_in"

cd "$work"
mkdir -p photos
for i in $(seq -w 1 12); do
  convert -size $((160 + 10#$i * 16))x120 gradient:navy-gold "photos/IMG_$i.jpg"
done
convert -size 200x150 gradient:darkgreen-khaki "photos/Lake.JPG"
printf '[TForm1]\r\nEdit1_Text=Stamped far away\r\nEdit3_Text=20\r\nCheckBox6_Checked=True\r\n[Options]\r\nCorner=TopRight\r\n' \
  >stamp.ini
cp -r photos local

# The local run the others must equal.
vellumark-cli -q --choices stamp.ini local || fail "the local run failed"

# One machine, a process a photo.
mkdir one && cp photos/* one/
parallel --will-cite vellumark-cli -q --choices stamp.ini ::: one/*.jpg one/*.JPG || fail "parallel on one machine failed"
for output in local/*_New.*; do
  cmp -s "$output" "one/$(basename "$output")" || fail "one machine: $(basename "$output") differs"
done

# Several machines: two stand-in hosts, each stamping three photos a job on
# every core it has, one job at a time, since parallel's cleanup of a job
# may remove the folders that another job on the same host is filling.
parallel --will-cite --ssh "$stand_in" -S 1/hostA,1/hostB -N 3 --workdir ... \
  --transferfile stamp.ini --transferfile {} --return '{= s:(\.[^./]*)?$:_New$1: =}' --cleanup \
  vellumark-cli -q --choices stamp.ini {} ::: photos/*.jpg photos/*.JPG >"$work/remote.log" 2>&1 ||
  { cat "$work/remote.log" >&2; fail "parallel's remote run failed"; }
for output in local/*_New.*; do
  returned="photos/$(basename "$output")"
  [ -f "$returned" ] || { fail "$returned did not come back"; continue; }
  cmp -s "$output" "$returned" || fail "$returned differs from the local run's"
done
[ "$(ls photos | grep -c _New)" -eq 13 ] || fail "returned: $(ls photos)"
for host in hostA hostB; do
  grep -qx "$host" "$work/hosts.log" || fail "$host ran nothing"
  leftovers=$(find "$work/hosts/$host" -name '*.jpg' -o -name '*.JPG')
  [ -z "$leftovers" ] || fail "--cleanup left on $host: $leftovers"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "passed: GNU parallel on one machine and over two stand-in hosts"
