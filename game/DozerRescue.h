#pragma once
// Puts a stuck or overturned dozer back on its tracks at the current level's (or the
// tutorial's) start point, at rest. It counts as damage to the level, as a bump into a crate does. Only while the
// player drives (a level open); otherwise nothing happens and false is returned.

bool RescueDozer();
