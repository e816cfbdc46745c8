// YXSHOWINFO: what a board program may offer in its settings dialogue.
#pragma once

namespace kestrelon {

// The threads INFO thread_num may ask for (think/helper_threads.h).
int maxThreadCount();

// "MESSAGE INFO MAX_THREAD_NUM n" and "MESSAGE INFO MAX_HASH_SIZE k", the
// largest table as log2 of its KiB.
void showInfoCommand();

} // namespace kestrelon
