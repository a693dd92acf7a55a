#pragma once
// One connected phone: proves the pairing key, then gets the lists, the broadcast and snapshots,
// and types into, resizes and gives back sessions.
#include <cstdint>

#include "remote/peer_link.h"
#include "remote/remote_app.h"

namespace ormavel::remote::peer {

/// Runs the phone's loop on the calling thread until its transport, the run or its queue ends.
/// It counts in (and keeps the machine awake) only after a text opens with the run's key.
void serve(RemoteApp& app, PeerLink link);
/// The same for a phone that arrived through a run's own transport: nothing when that run has ended.
void serve(RemoteApp& app, PeerLink link, std::uint64_t generation);

/// Gives a session back its desktop size and tells the page.
void restore_size(RemoteApp& app, std::uint32_t id);

}  // namespace ormavel::remote::peer
