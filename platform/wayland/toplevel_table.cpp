/*
 * Keeps the toplevels that one window-list protocol reports, keyed by handle, for lookups by
 * folded app id and title. A protocol client calls Add when a window is announced, Publish with
 * its facts (the first Publish lists it) and Remove when it goes; only listed entries are found,
 * described or picked by TopmostAt. A logical clock ranks entries by listing and activation, and
 * Find, TopmostAt and InOrder use that rank to prefer recent windows. SetXIdentities marks entries
 * whose folded names equal an X top-level's as mirrors, which, like the own-process flag, keeps an
 * entry out of Find, Closable and ActivatedSince.
 */
#include "platform/wayland/toplevel_table.h"

#include <algorithm>


namespace platform::wayland {

namespace {

// The NUL keeps the pair unambiguous: class "ab" with title "c" and class "a" with title "bc" give
// different keys.
std::string IdentityKey(const std::string& foldedClass, const std::string& foldedTitle) {
  std::string key = foldedClass;
  key += '\0';  // app ids and titles on the wire never hold a NUL
  key += foldedTitle;
  return key;
}

}  // namespace

// Handles come from the range in ascending order and none is given twice; once the last is given,
// nextHandle_ becomes 0 and every later Add returns 0, which callers treat as no room. The entry
// stays unlisted until its first Publish.
Handle ToplevelTable::Add() {
  if (nextHandle_ == 0) return 0;
  const Handle handle = nextHandle_;
  nextHandle_ = handle >= range_.last ? 0 : handle + 1;
  Entry& entry = entries_[handle];
  entry.toplevel.handle = handle;
  return handle;
}

void ToplevelTable::Publish(Handle handle, const ToplevelFacts& facts) {
  auto it = entries_.find(handle);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  // `facts` carries the window's whole state each time; it is compared with what was published
  // before.
  const bool firstTime = !entry.listed;
  const bool wasActivated = entry.toplevel.facts.activated;
  const bool textChanged =
      firstTime || facts.appId != entry.toplevel.facts.appId || facts.title != entry.toplevel.facts.title;

  // Unindex must run before the folded names are replaced, since Drop finds the handle under the
  // old keys.
  if (textChanged) {
    if (!firstTime) Unindex(entry);
    entry.foldedAppId = FoldCase(facts.appId);
    entry.foldedTitle = FoldCase(facts.title);
  }
  entry.toplevel.facts = facts;
  // A pid of 0 (not told) never counts as Quillfen's own process.
  entry.toplevel.ownProcess = facts.pid != 0 && facts.pid == ownPid_;
  if (textChanged) {
    entry.toplevel.mirrorsX = IsMirror(entry);
    IndexEntry(entry);
    news_ = true;
  }
  if (firstTime) {
    entry.listed = true;
    entry.rank = ++clock_;
    ++listedCount_;
  }
  // With clock_ at 5, a window first published already active gets rank 6 on listing, then 7 here,
  // and lastActivation_ becomes {handle, 7}; an inactive one keeps 6.
  if (facts.activated && (!wasActivated || firstTime)) {
    entry.rank = ++clock_;
    lastActivation_ = {handle, clock_};
  }
}

void ToplevelTable::Remove(Handle handle) {
  auto it = entries_.find(handle);
  if (it == entries_.end()) return;
  if (it->second.listed) {
    Unindex(it->second);
    --listedCount_;
  }
  entries_.erase(it);
}

void ToplevelTable::Clear() {
  entries_.clear();
  byAppId_.clear();
  byTitle_.clear();
  listedCount_ = 0;
}

// Both null would match everything, so nothing matches. With a class given, its index narrows the
// candidates and each one's title is checked; with only a title, the title index serves. The
// eligible candidate of highest rank wins.
Handle ToplevelTable::Find(const std::string* foldedAppId, const std::string* foldedTitle) const {
  if (foldedAppId == nullptr && foldedTitle == nullptr) return 0;
  // Walk the shorter way in: the app_id index when there is an app_id.
  const Index& index = foldedAppId != nullptr ? byAppId_ : byTitle_;
  const auto candidates = index.find(foldedAppId != nullptr ? *foldedAppId : *foldedTitle);
  if (candidates == index.end()) return 0;
  const Entry* best = nullptr;
  for (Handle handle : candidates->second) {
    const Entry& entry = entries_.at(handle);
    if (!Eligible(entry)) continue;
    if (foldedAppId != nullptr && foldedTitle != nullptr && entry.foldedTitle != *foldedTitle) continue;
    if (best == nullptr || entry.rank > best->rank) best = &entry;
  }
  return best != nullptr ? best->toplevel.handle : 0;
}

const Toplevel* ToplevelTable::Lookup(Handle handle) const {
  auto it = entries_.find(handle);
  if (it == entries_.end() || !it->second.listed) return nullptr;
  return &it->second.toplevel;
}

bool ToplevelTable::Closable(Handle handle) const {
  auto it = entries_.find(handle);
  return it != entries_.end() && Eligible(it->second);
}

// A rebuild, not a merge: names missing from the new list stop marking mirrors. Changed mirror
// flags raise no news.
void ToplevelTable::SetXIdentities(const std::vector<XIdentity>& identities) {
  xIdentities_.clear();
  for (const XIdentity& identity : identities) {
    xIdentities_.insert(IdentityKey(identity.foldedClass, identity.foldedTitle));
  }
  for (auto& [handle, entry] : entries_) {
    if (entry.listed) entry.toplevel.mirrorsX = IsMirror(entry);
  }
}

bool ToplevelTable::TakeNews() {
  const bool news = news_;
  news_ = false;
  return news;
}

// With lastActivation_.serial at 7, a mark of 7 gives 0; once another activation raises it to 8,
// the handle comes back, unless that window has since gone, turned out to be a mirror or is
// Quillfen's own.
Handle ToplevelTable::ActivatedSince(std::uint64_t serial) const {
  if (lastActivation_.serial <= serial || !Closable(lastActivation_.handle)) return 0;
  return lastActivation_.handle;
}

void ToplevelTable::SetStackingOrder(const std::vector<Handle>& bottomToTop) {
  // Entries missing from the order keep -1, below every stacked window.
  for (auto& [handle, entry] : entries_) entry.stackIndex = -1;
  for (std::size_t i = 0; i < bottomToTop.size(); ++i) {
    const auto it = entries_.find(bottomToTop[i]);
    if (it != entries_.end()) it->second.stackIndex = static_cast<std::int64_t>(i);
  }
}

const Toplevel* ToplevelTable::TopmostAt(std::int32_t x, std::int32_t y) const {
  const Entry* best = nullptr;
  for (const auto& [handle, entry] : entries_) {
    const ToplevelFacts& facts = entry.toplevel.facts;
    if (!entry.listed || !facts.hasGeometry || facts.minimized) continue;
    // 64 bits: a window at the edge of the 32-bit plane must not wrap.
    const std::int64_t right = std::int64_t{facts.x} + facts.width;
    const std::int64_t bottom = std::int64_t{facts.y} + facts.height;
    // Right and bottom edges are exclusive: a window at x 0 with width 100 covers x 0 to 99.
    if (x < facts.x || y < facts.y || x >= right || y >= bottom) continue;
    // Where the stacking order is not known, the window the user looked at
    // last is the likeliest on top.
    if (best == nullptr || entry.stackIndex > best->stackIndex ||
        (entry.stackIndex == best->stackIndex && entry.rank > best->rank)) {
      best = &entry;
    }
  }
  return best != nullptr ? &best->toplevel : nullptr;
}

std::vector<const Toplevel*> ToplevelTable::InOrder() const {
  std::vector<const Entry*> listed;
  for (const auto& [handle, entry] : entries_) {
    if (entry.listed) listed.push_back(&entry);
  }
  // Highest rank first, the same preference Find uses.
  std::sort(listed.begin(), listed.end(), [](const Entry* a, const Entry* b) { return a->rank > b->rank; });
  std::vector<const Toplevel*> order;
  order.reserve(listed.size());
  for (const Entry* entry : listed) order.push_back(&entry->toplevel);
  return order;
}

void ToplevelTable::Unindex(const Entry& entry) {
  Drop(byAppId_, entry.foldedAppId, entry.toplevel.handle);
  Drop(byTitle_, entry.foldedTitle, entry.toplevel.handle);
}

void ToplevelTable::IndexEntry(const Entry& entry) {
  byAppId_[entry.foldedAppId].push_back(entry.toplevel.handle);
  byTitle_[entry.foldedTitle].push_back(entry.toplevel.handle);
}

bool ToplevelTable::Eligible(const Entry& entry) const {
  return entry.listed && !entry.toplevel.ownProcess && !entry.toplevel.mirrorsX;
}

bool ToplevelTable::IsMirror(const Entry& entry) const {
  return !xIdentities_.empty() && xIdentities_.contains(IdentityKey(entry.foldedAppId, entry.foldedTitle));
}

void ToplevelTable::Drop(Index& index, const std::string& key, Handle handle) {
  auto it = index.find(key);
  if (it == index.end()) return;
  // An emptied key is erased, so Find's index lookup fails at once instead of walking an empty
  // list.
  std::erase(it->second, handle);
  if (it->second.empty()) index.erase(it);
}

}  // namespace platform::wayland
