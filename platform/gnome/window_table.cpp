/*
 * Keeps the extension's windows in memory under run-local handles, with side indexes by extension
 * id, folded class and folded title so that Find only walks the windows under one key. Replace,
 * Opened, Changed, Focused and Closed apply the extension's news, and each keeps all indexes in
 * step through Insert, SetTexts, Unindex and Erase. One clock orders the windows: an open or a
 * focus takes a rank above every earlier one, and Find and InOrder prefer the largest rank.
 */
#include "platform/gnome/window_table.h"

#include <algorithm>
#include <unordered_set>

#include "platform/common/names.h"

namespace platform::gnome {

namespace {

// Removes one handle from a key's list and deletes the key once its list is empty, so an index
// never keeps an empty vector; a key that is not there is ignored.
void Drop(std::unordered_map<std::string, std::vector<Handle>>& index, const std::string& key,
          Handle handle) {
  const auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, handle);
  if (it->second.empty()) index.erase(it);
}

}  // namespace

void WindowTable::Replace(const std::vector<WindowFacts>& topmostFirst) {
  std::unordered_set<std::uint64_t> present;
  for (const WindowFacts& facts : topmostFirst) present.insert(facts.id);
  std::vector<Handle> gone;
  // Erase changes entries_, so the windows that are gone are collected first and erased after the
  // loop.
  for (const auto& [handle, entry] : entries_) {
    if (!present.contains(entry.window.facts.id)) gone.push_back(handle);
  }
  for (Handle handle : gone) Erase(handle);

  // Topmost first: the first window gets the highest rank.
  clock_ += topmostFirst.size();
  // With clock_ at 10 and three windows, clock_ becomes 13 and they take ranks 13, 12 and 11, all
  // above every older rank; a later focus takes 14.
  std::uint64_t rank = clock_;
  for (const WindowFacts& facts : topmostFirst) {
    // A known id keeps its handle and only takes its new texts and rank.
    if (Entry* entry = EntryOf(facts.id)) {
      SetTexts(*entry, facts.wmClass, facts.title);
      entry->rank = rank;
    } else {
      Insert(facts, rank);
    }
    --rank;
  }
}

void WindowTable::Opened(const WindowFacts& facts) {
  if (Entry* entry = EntryOf(facts.id)) {
    SetTexts(*entry, facts.wmClass, facts.title);
    return;
  }
  // Insert's false result, when handles run out, leaves the window unlisted.
  Insert(facts, ++clock_);
}

void WindowTable::Changed(std::uint64_t id, std::string_view wmClass, std::string_view title) {
  if (Entry* entry = EntryOf(id)) SetTexts(*entry, wmClass, title);
}

void WindowTable::Focused(std::uint64_t id) {
  Entry* entry = EntryOf(id);
  if (entry == nullptr) return;
  entry->rank = ++clock_;
  // The focus serial is the same clock value as the rank, so it grows with every focus and every
  // open.
  lastFocus_ = {entry->window.handle, clock_};
}

void WindowTable::Closed(std::uint64_t id) {
  const auto it = byId_.find(id);
  if (it != byId_.end()) Erase(it->second);
}

// nextHandle_, clock_ and lastFocus_ stay, so handles are not handed out again after a Clear.
void WindowTable::Clear() {
  entries_.clear();
  byId_.clear();
  byClass_.clear();
  byTitle_.clear();
}

Handle WindowTable::Find(const std::string* foldedClass, const std::string* foldedTitle, Reach reach) const {
  if (foldedClass == nullptr && foldedTitle == nullptr) return 0;
  // A class names few windows, a title often one: enter through either.
  const Index& index = foldedClass != nullptr ? byClass_ : byTitle_;
  // The class index is entered whenever a class is given; a title given as well is checked per
  // candidate.
  const auto candidates = index.find(foldedClass != nullptr ? *foldedClass : *foldedTitle);
  if (candidates == index.end()) return 0;
  const Entry* best = nullptr;
  for (Handle handle : candidates->second) {
    const Entry& entry = entries_.at(handle);
    if (entry.window.ownProcess) continue;
    if (reach == Reach::NativeOnly && entry.window.facts.x11Window != 0) continue;
    if (foldedClass != nullptr && foldedTitle != nullptr && entry.foldedTitle != *foldedTitle) continue;
    if (best == nullptr || entry.rank > best->rank) best = &entry;
  }
  return best != nullptr ? best->window.handle : 0;
}

const Window* WindowTable::Lookup(Handle handle) const {
  const auto it = entries_.find(handle);
  return it != entries_.end() ? &it->second.window : nullptr;
}

Handle WindowTable::HandleOf(std::uint64_t id) const {
  const auto it = byId_.find(id);
  return it != byId_.end() ? it->second : 0;
}

bool WindowTable::Closable(Handle handle) const {
  const Window* window = Lookup(handle);
  return window != nullptr && !window->ownProcess;
}

bool WindowTable::TakeNews() {
  const bool news = news_;
  news_ = false;
  return news;
}

Handle WindowTable::NativeFocusedSince(std::uint64_t serial) const {
  // The focused window may have been erased since; Closable checks that it is still listed, so the
  // Lookup below is not null.
  if (lastFocus_.serial <= serial || !Closable(lastFocus_.handle)) return 0;
  return Lookup(lastFocus_.handle)->facts.x11Window == 0 ? lastFocus_.handle : 0;
}

std::vector<const Window*> WindowTable::InOrder() const {
  std::vector<const Entry*> listed;
  listed.reserve(entries_.size());
  for (const auto& [handle, entry] : entries_) listed.push_back(&entry);
  std::sort(listed.begin(), listed.end(), [](const Entry* a, const Entry* b) { return a->rank > b->rank; });
  std::vector<const Window*> order;
  order.reserve(listed.size());
  for (const Entry* entry : listed) order.push_back(&entry->window);
  return order;
}

WindowTable::Entry* WindowTable::EntryOf(std::uint64_t id) {
  const auto it = byId_.find(id);
  return it != byId_.end() ? &entries_.at(it->second) : nullptr;
}

bool WindowTable::Insert(const WindowFacts& facts, std::uint64_t rank) {
  // nextHandle_ 0 marks a range used up.
  if (nextHandle_ == 0) return false;
  const Handle handle = nextHandle_;
  // After range_.last the next handle becomes 0 rather than wrapping, so no handle is reused.
  nextHandle_ = handle >= range_.last ? 0 : handle + 1;
  Entry& entry = entries_[handle];
  entry.window.handle = handle;
  entry.window.facts = facts;
  // A pid of 0 never counts as Quillfen's own.
  entry.window.ownProcess = facts.pid != 0 && facts.pid == ownPid_;
  entry.rank = rank;
  entry.foldedClass = FoldCase(facts.wmClass);
  entry.foldedTitle = FoldCase(facts.title);
  byId_[facts.id] = handle;
  byClass_[entry.foldedClass].push_back(handle);
  byTitle_[entry.foldedTitle].push_back(handle);
  news_ = true;
  return true;
}

void WindowTable::SetTexts(Entry& entry, std::string_view wmClass, std::string_view title) {
  WindowFacts& facts = entry.window.facts;
  // Unchanged texts leave the indexes and news_ untouched.
  if (facts.wmClass == wmClass && facts.title == title) return;
  // Must run before the folded texts change: Drop finds the handle under the old keys.
  Unindex(entry);
  facts.wmClass = wmClass;
  facts.title = title;
  entry.foldedClass = FoldCase(wmClass);
  entry.foldedTitle = FoldCase(title);
  byClass_[entry.foldedClass].push_back(entry.window.handle);
  byTitle_[entry.foldedTitle].push_back(entry.window.handle);
  news_ = true;
}

void WindowTable::Unindex(const Entry& entry) {
  Drop(byClass_, entry.foldedClass, entry.window.handle);
  Drop(byTitle_, entry.foldedTitle, entry.window.handle);
}

void WindowTable::Erase(Handle handle) {
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return;
  Unindex(it->second);
  byId_.erase(it->second.window.facts.id);
  entries_.erase(it);
}

}  // namespace platform::gnome
