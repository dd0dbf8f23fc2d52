# Shared by the XMPP scripts: the server harness and the network tests'
# helpers; a machine without prosody skips (77). Each script stops its own
# servers from its EXIT trap.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/prosody_env.sh"
prosody_available || { echo "SKIP: prosody is not installed"; exit 77; }
source "$here/../net_common.sh"
