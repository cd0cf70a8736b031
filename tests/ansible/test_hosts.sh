# Test desktops reached over SSH, each in network and mount namespaces of its own, for the fleet
# test and the fleet benchmark (sourced; needs the superuser, iproute2 and openssh-server).
#
# Ansible runs in a control namespace of the run's own, joined to each test host by a veth pair
# on 198.18.0.0/15 (the range set aside for network benchmarks): no address of the machine's own
# networks is used, and an address no test host has fails at once, the namespace having no other
# route. Each host runs its own sshd, on its own root view: /usr, /etc, /var and /home are
# overlays of the machine's, written into the host's folder, and /run is a tmpfs, so installing
# or removing the Debian package, or a user's host root, is real on each and seen by no other.
#
#   hosts_open WORK PREFIX     keys, the sshd settings, the control namespace (PREFIX-ctl)
#   host_start N               test host N (1 to 16000) with its sshd, ready when it returns
#   host_address N             the address of host N, seen from the control namespace
#   in_host N COMMAND...       runs COMMAND inside host N (its network and its root view)
#   in_control COMMAND...      runs COMMAND in the control namespace
#   hosts_close                ends every process of the namespaces and removes them
# hosts_close kills by the process ids its namespaces hold, which are this run's alone.

hosts_work="" hosts_prefix="" hosts_started=()
hosts_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

hosts_open() {
  hosts_work=$1 hosts_prefix=$2
  mkdir -p "$hosts_work/ssh"
  # sshd reads the keys a user may log in with as that user: the folders on the way open to all.
  chmod 0711 "$hosts_work"
  chmod 0755 "$hosts_work/ssh"
  ssh-keygen -q -t ed25519 -N "" -C "fleet test host" -f "$hosts_work/ssh/host_key"
  ssh-keygen -q -t ed25519 -N "" -C "fleet test client" -f "$hosts_work/ssh/client_key"
  cp "$hosts_work/ssh/client_key.pub" "$hosts_work/ssh/authorized_keys"
  chmod 0644 "$hosts_work/ssh/authorized_keys"
  echo "198.18.*,198.19.* $(cut -d' ' -f1,2 "$hosts_work/ssh/host_key.pub")" > "$hosts_work/ssh/known_hosts"
  cat > "$hosts_work/ssh/sshd_config" <<CONFIG
HostKey $hosts_work/ssh/host_key
AuthorizedKeysFile $hosts_work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 200
MaxSessions 100
PidFile none
LogLevel ERROR
Subsystem sftp /usr/lib/openssh/sftp-server
CONFIG
  ip netns add "$hosts_prefix-ctl"
  ip -n "$hosts_prefix-ctl" link set lo up
}

# Host N's /30: its control end is .1 of it, the host .2.
host_subnet() { local n=$(( $1 * 4 )); echo "198.$(( 18 + n / 65536 )).$(( n / 256 % 256 )).$(( n % 256 ))"; }
host_address() { local s; s=$(host_subnet "$1"); echo "${s%.*}.$(( ${s##*.} + 2 ))"; }
host_gateway() { local s; s=$(host_subnet "$1"); echo "${s%.*}.$(( ${s##*.} + 1 ))"; }

host_start() {
  local n=$1 ns="$hosts_prefix-h$1" folder="$hosts_work/host$1"
  mkdir -p "$folder"
  ip netns add "$ns"
  ip -n "$hosts_prefix-ctl" link add "h$n" type veth peer name eth0 netns "$ns"
  ip -n "$hosts_prefix-ctl" addr add "$(host_gateway "$n")/30" dev "h$n"
  ip -n "$hosts_prefix-ctl" link set "h$n" up
  ip -n "$ns" addr add "$(host_address "$n")/30" dev eth0
  ip -n "$ns" link set eth0 up
  ip -n "$ns" link set lo up
  # `ip netns exec` gives the command a mount namespace of its own, which the overlays join.
  local pid
  pid=$(python3 "$hosts_here/start_ready.py" 20 "$folder/sshd.log" ip netns exec "$ns" sh -euc '
    for d in usr etc var home; do
      mkdir -p "$1/upper/$d" "$1/work/$d"
      mount -t overlay overlay -o "lowerdir=/$d,upperdir=$1/upper/$d,workdir=$1/work/$d" "/$d"
    done
    mount -t tmpfs -o mode=0755 tmpfs /run
    mkdir -m 0755 /run/sshd
    exec /usr/sbin/sshd -D -e -f "$2" -o "ListenAddress=$3"
  ' sh "$folder" "$hosts_work/ssh/sshd_config" "$(host_address "$n")") || return 1
  echo "$pid" > "$folder/sshd.pid"
}

in_host() {
  local n=$1
  shift
  nsenter -t "$(cat "$hosts_work/host$n/sshd.pid")" -m -n -- "$@"
}

in_control() { ip netns exec "$hosts_prefix-ctl" "$@"; }

# A process that is not our child cannot be waited for: its end is seen in /proc (gone, or a
# zombie its new parent has yet to collect).
hosts_await_end() {
  while [[ -e /proc/$1 && $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]; do sleep 0.02; done
}

# Every process in a namespace of ours is ended (the sshd, its sessions, Ansible's connection
# masters in the control namespace), then the namespace is removed: its veth pairs and, with the
# last process of a host, its overlays go with it.
hosts_close() {
  [[ -n $hosts_prefix ]] || return 0
  local ns pids
  for ns in $(ip netns list | awk -v p="$hosts_prefix-" 'index($1, p) == 1 {print $1}'); do
    pids=$(ip netns pids "$ns")
    if [[ -n $pids ]]; then
      kill -KILL $pids 2>/dev/null || true
      for pid in $pids; do hosts_await_end "$pid"; done
    fi
    ip netns del "$ns"
  done
  hosts_prefix=""
}
