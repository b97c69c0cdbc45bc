// Matching start/stop keys and keywords: the format runs of each paragraph, the state
// carried from one paragraph into the next, and the upper-cased copy that matching of
// keys which ignore case reads.
#include <algorithm>

#include "memo/SpanMemo.h"

namespace {

// Start/stop key entries are the key index shifted below zero (key 3 gives -32765), while keyword
// entries keep their non-negative index, so the sign of a key stack entry tells the two kinds
// apart.
int16_t StartStopEntry(int key) { return static_cast<int16_t>(key - 32768); }
// Inverse of StartStopEntry: -32765 gives back key 3.
int KeyOfEntry(int16_t entry) { return static_cast<int>(entry) + 32768; }

// The run that ends a span and restores the plain format.
TFormatRun SpanEndFormat()
{
    // Default colours, depth -1 and an empty stack, with only kRunKey set: the state is 0x80,
    // below kRunInside, so the run marks a span's end without being inside one.
    TFormatRun r;
    r.state = kRunKey;
    return r;
}

// Starts from the enclosing format so that outer key stack entries survive. Without reuseDepth it
// pushes the key (depth -1 becomes 0); with reuseDepth it overwrites the top entry, which is how a
// stop hands the span over to a twin key. startLength counts one extra character when the start
// key must end a word, and both lengths are clamped to 255.
TFormatRun SpanFormat(
    const TFormatRun& enclosing, const TStartStopKey& key, int index, bool reuseDepth)
{
    TFormatRun r = enclosing;
    if (!reuseDepth) {
        r.keyDepth = static_cast<int8_t>(std::max<int>(enclosing.keyDepth, -1) + 1);
        r.keyStack[r.keyDepth] = StartStopEntry(index);
    } else {
        r.keyStack[r.keyDepth] = StartStopEntry(index);
    }
    r.state = static_cast<uint8_t>((key.style & kStyleMask) | kRunInside);
    r.background = key.background;
    r.foreground = key.foreground;
    r.context = key.context;
    r.cursor = key.cursor;
    r.startLength =
        static_cast<uint8_t>(std::min<size_t>(255, key.start.size() + (key.startEndsWord ? 1 : 0)));
    r.stopLength = static_cast<uint8_t>(std::min<size_t>(255, key.stop.size()));
    return r;
}

// True only inside a span whose innermost entry is a start/stop key (negative), not a keyword
// (non-negative).
bool InsideStartStop(const TFormatRun& f)
{
    return f.InsideSpan() && f.keyDepth >= 0 && f.keyStack[f.keyDepth] < 0;
}

}  // namespace

// upperPara_ -1 matches no paragraph, so the next UpperStretch converts afresh.
void TSpanMemoU::DropUpperCopy()
{
    upper_.clear();
    upperPara_ = -1;
    upperStart_ = 0;
}

// Returns upper-cased text of paragraph para from start, keeping one cached stretch per paragraph
// and growing it instead of converting again. A missing paragraph yields a static empty string.
// The pointer points into upper_, so a later call that changes the cache can move it.
const char16_t* TSpanMemoU::UpperStretch(int32_t para, int32_t start, int32_t length)
{
    static const char16_t empty[1] = {0};
    const TParagraph* P = paras_.Get(para);
    if (!P) return empty;
    start = std::clamp(start, 0, P->Length());
    length = std::clamp(length, 0, P->Length() - start);
    auto convert = [&](int32_t from, int32_t n) {
        std::u16string s = P->text.substr(from, n);
        UpperCase(upperCase_, s.data(), s.size());
        upperConverted_ += n;
        return s;
    };
    int32_t copyLen = UpperCopyLength();
    // A different paragraph, or a stretch that neither overlaps nor touches the cache, replaces
    // the cache outright; a touching stretch (end equal to upperStart_) is merged by the branches
    // below.
    if (upperPara_ != para || start + length < upperStart_ || start > upperStart_ + copyLen) {
        upper_ = convert(start, length);
        upperPara_ = para;
        upperStart_ = start;
    } else if (start < upperStart_) {
        // Prepends the missing front and, if needed, the missing tail. Example: cache at 10 of
        // length 10, request 5 for 20: d 5, n max(20, 15) = 20, so 5..10 goes in front and, since
        // 20 > 15, 20..25 is appended; the cache then covers 5..25.
        int32_t d = upperStart_ - start;
        int32_t n = std::max(length, d + copyLen);
        std::u16string s = convert(start, d) + upper_;
        if (n > d + copyLen) s += convert(upperStart_ + copyLen, n - d - copyLen);
        upper_ = std::move(s);
        upperStart_ = start;
    } else if (start + length > upperStart_ + copyLen) {
        // Request starts inside the cache but runs past its end: only the excess is converted and
        // appended.
        upper_ += convert(upperStart_ + copyLen, start + length - upperStart_ - copyLen);
    }
    upper_.reserve(upper_.size() + 1);
    // The cache now covers the request, so the stretch begins start - upperStart_ characters into
    // it.
    return upper_.c_str() + (start - upperStart_);
}

// Rematches the start/stop keys of paragraph i and replaces its runs; returns false when key
// matching is off or there are no keys (runs cleared), else true. keywordsApplied is cleared
// because keyword runs live in the same run list.
bool TSpanMemoU::ParseParagraph(int32_t i)
{
    TParagraph* P = paras_.Get(i);
    P->keywordsApplied = false;
    P->parsed = true;
    ForgetNavigatorsIn(i);
    // The hint is taken and reset, so it serves this one parse only.
    MatchHint hint = matchHint_;
    matchHint_ = MatchHint{};
    // Without matching the paragraph has no runs, so every position is safe to reuse.
    if (!applyStartStop_ || keys_.Count() == 0) {
        P->runs.clear();
        P->RecountLineRuns();
        if (i == reusePara_) reuseSafeFrom_ = 0;  // no runs before or after
        return false;
    }
    // The word-boundary flags used by matching are computed only when the key list is not
    // prepared.
    if (!keys_.Prepared()) keys_.Prepare(separators_);
    std::vector<TFormatRun> runs;
    bool anyUpper = false;
    for (int k = 0; k < keys_.Count(); ++k) anyUpper |= keys_.Get(k).NeedsUpperCopy();
    bool keywordRuns = applyKeyWords_ && keywords_.Count() > 0;
    // The incremental path is taken only when the hint names this paragraph and neither an
    // upper-cased copy nor keyword runs are involved; otherwise the whole paragraph is matched
    // from its start format.
    if (hint.para == i && !anyUpper && !keywordRuns) {
        // After an edit inside this paragraph: match again from a clean point before the
        // edit (no span open there, no key text across it) and stop once the old runs
        // after the edit agree again.
        int32_t reach = std::max(keys_.MaxStartLength(), keys_.MaxStopLength()) + 1;
        // Example: longest start key 4 and stop key 2 give reach 5; an edit at 30 puts limit at
        // 25.
        std::vector<TFormatRun> old = P->runs;
        int32_t limit = hint.editStart - reach;
        int32_t j = static_cast<int32_t>(old.size());
        // Steps back past runs after limit and runs whose preceding format is inside a start/stop
        // span, so that old[j - 1], if any, lies at or before limit with no such span open before
        // it.
        while (j > 0 && (old[j - 1].position > limit || InsideStartStop(P->FormatBefore(j - 1))))
            --j;
        int32_t from = 0;
        TFormatRun state = *P->startFormat;
        // Restarts at run j - 1 with the format before it, keeping runs 0..j-2 as they were, so
        // run j - 1 is made again by matching.
        if (j > 0) {
            from = old[j - 1].position;
            state = P->FormatBefore(j - 1);
            runs.assign(old.begin(), old.begin() + (j - 1));
        } else if (!InsideStartStop(state) && (old.empty() || old[0].position > limit)) {
            from = std::max(0, limit);
        }
        // Splicing old runs back is allowed only from editEnd + reach on, past any key text the
        // edit could have touched.
        Resync resync{&old, hint.tailStart, hint.stateAfterEdit, hint.editEnd + reach};
        int32_t met = MatchKeys(i, from, state, runs, resync);
        // met is where the old tail was spliced back, or INT32_MAX when matching ran to the
        // paragraph's end.
        if (i == reusePara_) reuseSafeFrom_ = met;
    } else {
        MatchKeys(i, 0, *P->startFormat, runs, Resync{});
    }
    if (runs.capacity() < runs.size())
        runs.reserve(GrownRunCapacity(static_cast<int32_t>(runs.size())));
    // Lines kept from before a pending change were laid out with the old runs: rewrapping
    // starts no later than the line of the first run that changed.
    if (changedLastPara_ >= 0) {
        // d counts the runs the new and current lists share at the start; the earlier of the two
        // positions where they first differ is where wrapping must restart. Example: current runs
        // at 3 and 10, new runs at 3 and 12: d 1, at min(12, 10) = 10.
        size_t d = 0;
        while (d < runs.size() && d < P->runs.size() && runs[d].position == P->runs[d].position &&
            runs[d].SameFormat(P->runs[d]))
            ++d;
        if (d < runs.size() || d < P->runs.size()) {
            int32_t at = std::min(d < runs.size() ? runs[d].position : INT32_MAX,
                d < P->runs.size() ? P->runs[d].position : INT32_MAX);
            changedFirstLine_ =
                std::min(changedFirstLine_, ParagraphFirstLine(i) + RewrapStartLine(i, at));
        }
    }
    // Line records count runs that begin before each line, so they are recounted once the runs
    // change.
    P->runs = std::move(runs);
    P->RecountLineRuns();
    return true;
}

// Scans paragraph i from `from` with format F, appending a run wherever a span opens, ends or
// hands over to a twin. The loop runs through pos == n so an open span can still find its stop or
// paragraph stop at the end; a span still open after the loop stays in F's last run and carries
// into the next paragraph. Returns the position where the old tail was spliced back, else
// INT32_MAX.
int32_t TSpanMemoU::MatchKeys(
    int32_t i, int32_t from, TFormatRun F, std::vector<TFormatRun>& runs, const Resync& rs)
{
    TParagraph* P = paras_.Get(i);
    const int32_t n = P->Length();
    bool anyUpper = false;
    for (int k = 0; k < keys_.Count(); ++k) anyUpper |= keys_.Get(k).NeedsUpperCopy();
    std::u16string_view raw(P->text);
    // The whole paragraph is upper-cased only when some key needs it; otherwise both views read
    // the raw text.
    std::u16string_view up = anyUpper ? std::u16string_view(UpperStretch(i, 0, n), n) : raw;
    // Positions outside the paragraph count as separators, so keys at its edges meet the word
    // rules.
    auto sep = [&](int32_t at) { return at < 0 || at >= n || separators_.Has(raw[at]); };
    auto textFor = [&](const TStartStopKey& k) { return k.NeedsUpperCopy() ? up : raw; };
    // The old format at a position after the edit, for meeting the old runs again: the
    // last old run after the edit before it, or what was in force at the edit's end.
    const std::vector<TFormatRun>* old = rs.old;
    size_t oldIdx = rs.tailStart;
    // Splices the remaining old runs onto runs and reports true only at a position past rs.from
    // where neither list has a run of its own at or after pos, and the old format there equals F
    // and opens no start/stop span; from there the old runs are known to hold again.
    auto resync = [&](int32_t pos) {
        if (!old || pos < rs.from) return false;
        while (oldIdx < old->size() && (*old)[oldIdx].position < pos) ++oldIdx;
        // Only where neither list has a run at this very position.
        if (oldIdx < old->size() && (*old)[oldIdx].position == pos) return false;
        if (!runs.empty() && runs.back().position >= pos) return false;
        const TFormatRun& before = oldIdx > rs.tailStart ? (*old)[oldIdx - 1] : rs.stateAfterEdit;
        if (!before.SameFormat(F) || InsideStartStop(before)) return false;
        runs.insert(runs.end(), old->begin() + static_cast<std::ptrdiff_t>(oldIdx), old->end());
        return true;
    };

    int32_t pos = from;
    while (pos <= n) {
        if (InsideStartStop(F)) {
            int k = KeyOfEntry(F.keyStack[F.keyDepth]);
            if (k < 0 || k >= keys_.Count()) {
                // Not one of the memo's keys: the highlighter may close it; a key that no
                // longer exists ends here either way.
                if (highlighter_) highlighter_->StopPass(this, i, pos);
                // The span ends at pos whatever StopPass reports; the loop then goes on with F
                // outside the span.
                F = SpanEndFormat();
                F.position = pos;
                runs.push_back(F);
                continue;
            }
            const TStartStopKey& key = keys_.Get(k);
            std::u16string_view t = textFor(key);
            int32_t q = pos;
            int32_t found = -1;
            // Finds the first stop text that meets the word rules; a hit that fails them is
            // skipped and the search resumes one character later.
            while (q <= n - static_cast<int32_t>(key.stop.size())) {
                size_t at = t.find(key.stop, q);
                if (at == std::u16string_view::npos) break;
                int32_t a = static_cast<int32_t>(at);
                int32_t b = a + static_cast<int32_t>(key.stop.size());
                if ((!key.stopBeginsWord || sep(a - 1)) && (!key.stopEndsWord || sep(b))) {
                    found = a;
                    break;
                }
                q = a + 1;
            }
            if (found >= 0) {
                int32_t end = found + static_cast<int32_t>(key.stop.size());
                int tw = keys_.NextTwin(k);
                // If a later key has the same start and options (a twin), the span goes on under
                // that key by overwriting the top entry; otherwise it ends. The run sits after the
                // stop text, so the stop text is drawn inside the span.
                F = tw >= 0 ? SpanFormat(F, keys_.Get(tw), tw, true) : SpanEndFormat();
                F.position = end;
                runs.push_back(F);
                pos = end;
                continue;
            }
            // No stop in this paragraph: a paragraph-stop key closes at the end, any other key
            // leaves the span open for the next paragraph.
            if (key.paragraphStop) {
                F = SpanEndFormat();
                F.position = n;
                runs.push_back(F);
            }
            break;
        }
        // Outside a span, position n has no text to start a key, so the scan ends.
        if (pos >= n) break;
        if (resync(pos)) return pos;
        bool matched = false;
        // Most positions start no key: their character (raw or upper-cased) is no first one.
        const std::u16string& firsts = keys_.StartFirsts();
        bool candidate = firsts.find(raw[pos]) != std::u16string::npos ||
            (anyUpper && firsts.find(up[pos]) != std::u16string::npos);
        // Starting a key pushes one entry, so depth stays at most kMaxOpenSpans (15), a valid
        // index into the 16-entry stack.
        if (candidate && F.keyDepth < kMaxOpenSpans) {
            const auto& keys = keys_.Keys();
            // Keys are tried in list order and the first match wins.
            for (int k = 0; k < static_cast<int>(keys.size()) && !matched; ++k) {
                const TStartStopKey& key = keys[k];
                int32_t len = static_cast<int32_t>(key.start.size());
                if (pos + len > n) continue;
                std::u16string_view t = textFor(key);
                // The first character is compared alone before the full substring, to reject most
                // keys cheaply.
                if (t[pos] != key.start[0] || t.substr(pos, len) != key.start) continue;
                if (key.startBeginsWord && !sep(pos - 1)) continue;
                if (key.startEndsWord && !sep(pos + len)) continue;
                // A run that just ended a span is replaced by a plain format, so the new span does
                // not inherit its end marker; an open span is kept as the enclosing one and the
                // new key nests in it.
                TFormatRun base = F.IsKeyRun() && !F.InsideSpan() ? TFormatRun{} : F;
                F = SpanFormat(base, key, k, false);
                F.position = pos;
                runs.push_back(F);
                // The start text is skipped and belongs to the span; its characters are not tried
                // as key starts.
                pos += len;
                matched = true;
            }
        }
        // The highlighter is asked where no key matched; its own matching is its business.
        if (!matched && highlighter_) highlighter_->StartPass(this, i, pos);
        if (!matched) ++pos;
    }
    return INT32_MAX;
}

// Rematches every parsed paragraph from its own start format and compares positions and formats
// with the kept runs; returns a description of the first paragraph that differs, or an empty
// string. No check is made when keyword runs would be in the lists.
std::string TSpanMemoU::CheckKeyRuns()
{
    if (!applyStartStop_ || keys_.Count() == 0 || (applyKeyWords_ && keywords_.Count() > 0))
        return {};
    if (!keys_.Prepared()) keys_.Prepare(separators_);
    // Runs agree with their own start format, whether or not it is current.
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        TParagraph* P = paras_.Get(i);
        if (!P->parsed) continue;
        std::vector<TFormatRun> fresh;
        MatchKeys(i, 0, *P->startFormat, fresh, Resync{});
        bool same = fresh.size() == P->runs.size();
        for (size_t k = 0; same && k < fresh.size(); ++k)
            same = fresh[k].position == P->runs[k].position && fresh[k].SameFormat(P->runs[k]);
        if (!same) {
            auto show = [](const std::vector<TFormatRun>& v) {
                std::string out;
                for (auto& r : v)
                    out += " " + std::to_string(r.position) + ":" + std::to_string(r.state) + "/" +
                        std::to_string(r.keyDepth);
                return out;
            };
            return "key runs differ from a fresh match in paragraph " + std::to_string(i) +
                ": kept" + show(P->runs) + ", fresh" + show(fresh) + " text " + [&] {
                    std::string t;
                    for (char16_t c : P->text)
                        t += c < 32 ? "\\" + std::to_string(int(c)) + " "
                                    : std::string(1, char(c & 0x7F));
                    return t;
                }();
        }
    }
    return {};
}

// Parses paragraphs lastParsed_ + 1 to n in order, because each one starts in the format the
// previous one ended in. A paragraph whose end format differs from the next one's start format
// passes it on and marks the next one unparsed, so a change cascades as far as the loop reaches.
void TSpanMemoU::ApplyKeysUpTo(int32_t n)
{
    n = std::min(n, ParagraphCount() - 1);
    for (int32_t i = lastParsed_ + 1; i <= n; ++i) {
        TParagraph* P = paras_.Get(i);
        if (!P->parsed) {
            ParseParagraph(i);
            P->formatted = false;
            NoteUnformatted(i);
            if (i + 1 < ParagraphCount()) {
                TParagraph* N = paras_.Get(i + 1);
                const TFormatRun& endF = P->runs.empty() ? *P->startFormat : P->runs.back();
                if (!N->startFormat->SameFormat(endF)) {
                    // An open span spreads into the next paragraph.
                    if (P->runs.empty()) {
                        // With no runs the end format is the paragraph's own start format, so the
                        // same shared object is passed on.
                        N->startFormat = P->startFormat;
                    } else {
                        auto f = std::make_shared<TFormatRun>(endF);
                        // The carried format holds from the next paragraph's first character.
                        f->position = 0;
                        N->startFormat = f;
                    }
                    N->parsed = N->formatted = N->keywordsApplied = false;
                    NoteUnformatted(i + 1);
                    // With no pending background range, the range starts at i + 1; otherwise it is
                    // widened to take in i + 1.
                    if (bgLast_ < 0) bgNext_ = i + 1;
                    bgNext_ = std::min(bgNext_, i + 1);
                    bgLast_ = std::max(bgLast_, i + 1);
                }
            }
        }
        // lastParsed_ advances past paragraphs already parsed as well.
        lastParsed_ = i;
    }
}

void TSpanMemoU::ApplyStartStopKeysTo(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    // Marking the range unparsed and pulling lastParsed_ back before first makes ApplyKeysUpTo
    // parse it again in order.
    for (int32_t i = first; i <= last && i < ParagraphCount(); ++i) paras_.Get(i)->parsed = false;
    lastParsed_ = std::min(lastParsed_, first - 1);
    ApplyKeysUpTo(last);
}

// The highlighter's pass runs first, even when keywords are off. Keyword runs are added on top of
// the start/stop runs: characters inside spans are masked out, each keyword's hits are masked in
// both copies so later keywords cannot overlap them (list order is priority), and each hit becomes
// an opening run plus a run that restores the format before it.
void TSpanMemoU::ApplyKeywordsToParagraph(int32_t i)
{
    TParagraph* P = paras_.Get(i);
    P->keywordsApplied = true;
    ForgetNavigatorsIn(i);
    if (highlighter_) highlighter_->KeywordPass(this, i, i, keywords_.Count());
    if (!applyKeyWords_ || keywords_.Count() == 0) return;
    const int32_t n = P->Length();
    // Keywords are not matched inside key spans.
    std::u16string work = P->text;
    {
        int32_t r = 0;
        const TFormatRun* f = P->startFormat.get();
        for (int32_t pos = 0; pos < n; ++pos) {
            while (r < static_cast<int32_t>(P->runs.size()) && P->runs[r].position <= pos)
                f = &P->runs[r++];
            if (f->InsideSpan()) work[pos] = kMaskChar;
        }
    }
    std::u16string upper = UpperCased(keywords_.UpperCaseType(), work);
    struct Hit {
        int32_t at, len, keyword;
    };
    std::vector<Hit> hits;
    for (int k = 0; k < keywords_.Count(); ++k) {
        const TKeywordAttributes& a = keywords_.Get(k);
        const std::u16string& pat = keywords_.Pattern(k);
        bool cs = a.options & kKeyCaseSensitive;
        bool rule = a.options & kKeySeparators;
        size_t from = 0;
        while (true) {
            // Case-sensitive keywords search the text as typed, others the upper-cased copy; both
            // carry the masks.
            std::u16string& t = cs ? work : upper;
            size_t at = t.find(pat, from);
            if (at == std::u16string::npos) break;
            int32_t b = static_cast<int32_t>(at + pat.size());
            // The word rule looks at the original text, so a masked neighbour is judged by its
            // real character.
            bool ok = !rule ||
                ((at == 0 || separators_.Has(P->text[at - 1])) &&
                    (b >= n || separators_.Has(P->text[b])));
            if (ok) {
                hits.push_back({static_cast<int32_t>(at), static_cast<int32_t>(pat.size()), k});
                for (int32_t j = static_cast<int32_t>(at); j < b; ++j)
                    work[j] = upper[j] = kMaskChar;
            }
            from = at + 1;
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.at < y.at; });
    for (const Hit& h : hits) {
        int32_t idx = 0;
        while (idx < static_cast<int32_t>(P->runs.size()) && P->runs[idx].position <= h.at) ++idx;
        TFormatRun before = P->FormatBefore(idx);
        // The push below must leave the depth under kMaxOpenSpans - 1; a hit deeper than that gets
        // no run.
        if (before.keyDepth >= kMaxOpenSpans - 1) continue;
        const TKeywordAttributes& a = keywords_.Get(h.keyword);
        TFormatRun r = before;
        r.keyDepth = static_cast<int8_t>(before.keyDepth + 1);
        r.keyStack[r.keyDepth] = static_cast<int16_t>(h.keyword);
        r.state = static_cast<uint8_t>((a.style & kStyleMask) | kRunInside);
        r.background = a.background;
        r.foreground = a.foreground;
        r.context = a.context;
        r.cursor = a.cursor;
        // A keyword's text is both its start and its stop, so both lengths are its length.
        r.startLength = r.stopLength = static_cast<uint8_t>(std::min(h.len, 255));
        r.position = h.at;
        P->InsertRun(idx, r);
        TFormatRun restore = before;
        // The restoring run carries the outer format again, marked with kRunKey as the run that
        // ends a keyword, and is placed after any runs that start inside the keyword.
        restore.state = static_cast<uint8_t>(before.state | kRunKey);
        restore.position = h.at + h.len;
        int32_t j = idx + 1;
        while (j < static_cast<int32_t>(P->runs.size()) && P->runs[j].position < restore.position)
            ++j;
        P->InsertRun(j, restore);
    }
    P->RecountLineRuns();
}

void TSpanMemoU::ApplyKeywordsTo(int32_t first, int32_t last)
{
    // Start/stop keys are applied up to each paragraph first, because keyword runs are laid over
    // them.
    for (int32_t i = std::max(first, 0); i <= last && i < ParagraphCount(); ++i) {
        ApplyKeysUpTo(i);
        ApplyKeywordsToParagraph(i);
    }
}

void TSpanMemoU::ReApplyKeys()
{
    if (!scratch_) return;  // still being built
    // Every paragraph gets the same plain start format object; matching then happens lazily
    // through ApplyKeysUpTo.
    auto plain = std::make_shared<TFormatRun>();
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        TParagraph* P = paras_.Get(i);
        P->runs.clear();
        P->startFormat = plain;
        P->RecountLineRuns();
        P->parsed = P->formatted = P->keywordsApplied = false;
    }
    lastParsed_ = -1;
    matchHint_ = MatchHint{};
    NoteUnformatted(0);
    ResetNavigatorCaches();
    ResetFormatting();
    Invalidate();
}

// Forces format over offsets start..stop, which may span paragraphs, and returns the text length.
// Runs in the range are removed, format is put at the start, later paragraphs in the range start
// in a shared copy of it, and when a key run is involved the format in force at stop is restored
// there.
int32_t TSpanMemoU::SetRun(
    int32_t start, int32_t stop, bool markChanged, bool keyFlag, const TFormatRun& format)
{
    start = NormalizeOffset(start);
    stop = NormalizeOffset(stop);
    if (stop < start) std::swap(start, stop);
    matchHint_ = MatchHint{};
    int32_t pa = ParagraphOfOffset(start), pb = ParagraphOfOffset(stop);
    // Offsets become paragraph-relative: offset 120 in a paragraph starting at 100 gives 20.
    int32_t oa = start - ParagraphOffset(pa), ob = stop - ParagraphOffset(pb);
    if (markChanged) {
        int32_t line = 0;
        const TParagraph* A = paras_.Get(pa);
        while (line + 1 < A->LineCount() && A->lines[line].stop <= oa) ++line;
        MarkChanged(pa, line, pb);
    }
    auto indexAfter = [](const TParagraph* P, int32_t at) {
        int32_t idx = 0;
        while (idx < static_cast<int32_t>(P->runs.size()) && P->runs[idx].position <= at) ++idx;
        return idx;
    };
    // The format in force at stop is taken before any run is removed.
    TFormatRun saved = paras_.Get(pb)->FormatBefore(indexAfter(paras_.Get(pb), ob));
    // Runs inside the range go.
    for (int32_t p = pa; p <= pb; ++p) {
        auto& runs = paras_.Get(p)->runs;
        int32_t lo = p == pa ? oa : 0;
        int32_t hi = p == pb ? ob : INT32_MAX;
        // Both ends are inclusive, so a run exactly at stop is removed too.
        std::erase_if(
            runs, [&](const TFormatRun& r) { return r.position >= lo && r.position <= hi; });
    }
    TFormatRun r = format;
    r.position = oa;
    if (keyFlag) r.state |= kRunKey;
    TParagraph* A = paras_.Get(pa);
    A->InsertRun(indexAfter(A, oa), r);
    if (pb > pa) {
        auto shared = std::make_shared<TFormatRun>(r);
        shared->position = 0;
        for (int32_t p = pa + 1; p <= pb; ++p) paras_.Get(p)->startFormat = shared;
    }
    if (keyFlag || saved.IsKeyRun()) {
        TFormatRun restore = saved;
        // The restored format loses kRunKey, so it is not taken as a key run later.
        restore.state &= static_cast<uint8_t>(~kRunKey);
        restore.position = ob;
        TParagraph* B = paras_.Get(pb);
        B->InsertRun(indexAfter(B, ob), restore);
    }
    for (int32_t p = pa; p <= pb; ++p) {
        TParagraph* P = paras_.Get(p);
        P->formatted = false;
        P->RecountLineRuns();
        ForgetNavigatorsIn(p);
    }
    NoteUnformatted(pa);
    if (bgLast_ < 0) bgNext_ = pa;
    bgNext_ = std::min(bgNext_, pa);
    bgLast_ = std::max(bgLast_, pb);
    return TextLength();
}

// Returns the format in force at offset, applying start/stop keys and keywords up to its paragraph
// first: the last run at or before the offset, else the paragraph's start format.
TFormatRun TSpanMemoU::FormatAt(int32_t offset)
{
    int32_t p = ParagraphOfOffset(std::clamp(offset, 0, TextLength()));
    ApplyKeysUpTo(p);
    const TParagraph* P = paras_.Get(p);
    if (!P->keywordsApplied) ApplyKeywordsToParagraph(p);
    int32_t in = offset - offsets_.Start(p);
    int32_t idx = 0;
    while (idx < static_cast<int32_t>(P->runs.size()) && P->runs[idx].position <= in) ++idx;
    TFormatRun f = P->FormatBefore(idx);
    return f;
}

TStyleByte TSpanMemoU::CaretStyle()
{
    int32_t caret = CaretOffset();
    TFormatRun f = FormatAt(caret);
    // Inside a span the span's style bits decide; otherwise the style at the caret is combined by
    // OR with the font style's low four bits.
    if (f.InsideSpan()) return f.state & kStyleMask;
    scratch_->SetOffset(caret);
    return static_cast<TStyleByte>(scratch_->StyleAt() | (Font().Style() & 0x0F));
}
