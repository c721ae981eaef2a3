#include "queue/queue_file_markers.h"

#include "queue/marker_escape.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace queuefile {

namespace {

// The markers filed by the character next to their colon: a start marker ("ClubID_S:") under
// the character before its "_S:", an end marker (":ClubID_E") under the character after its
// colon.
struct MarkerIndex {
    std::array<std::vector<Marker>, 128> starts, ends;
    MarkerIndex() {
        for (int m = 0; m < MarkerCount; ++m) {
            const QStringView marker = kMarkers[m];
            if (marker.front() == u':') {
                ends[marker[1].unicode() & 127].push_back(Marker(m));
            } else {
                starts[marker[marker.size() - 4].unicode() & 127].push_back(Marker(m));
            }
        }
    }
};

}  // namespace

MarkerPositions::MarkerPositions(QStringView entry) : entry_(entry) {
    static const MarkerIndex index;
    std::fill(std::begin(at_), std::end(at_), -1);
    auto found = [&](Marker m, qsizetype begin) {
        if (at_[m] < 0 && begin >= 0 && entry.sliced(begin).startsWith(kMarkers[m])) at_[m] = begin;
    };
    for (qsizetype colon = entry.indexOf(u':'); colon >= 0;
         colon = entry.indexOf(u':', colon + 1)) {
        // Start markers end in "_S:", end markers begin with a colon and a capital.
        if (colon >= 3 && entry[colon - 1] == u'S' && entry[colon - 2] == u'_' &&
            entry[colon - 3].unicode() < 128) {
            for (Marker m : index.starts[entry[colon - 3].unicode()])
                found(m, colon - kMarkers[m].size() + 1);
        }
        const char16_t next = colon + 1 < entry.size() ? entry[colon + 1].unicode() : 0;
        if (next >= u'A' && next <= u'Z') {
            for (Marker m : index.ends[next]) found(m, colon);
        }
        // Every attachment block's markers, not only the first.
        if (entry.first(colon + 1).endsWith(kBlockStart))
            blockStarts_.append(colon + 1 - kBlockStart.size());
        if (next == u'U' && entry.sliced(colon).startsWith(kBlockEnd)) blockEnds_.append(colon);
    }
}

}  // namespace queuefile

const QList<QStringView>& skedlo::QueueFileMarkers() {
    using namespace queuefile;
    // The fields' markers, and those of entries, attachment blocks and the format entry.
    static const QList<QStringView> markers = [] {
        QList<QStringView> all(std::begin(kMarkers), std::end(kMarkers));
        all << QStringView(kItemStart) << QStringView(kItemEnd) << MarkerPositions::kBlockStart
            << MarkerPositions::kBlockEnd;
        for (size_t f = 0; f < kBlockFieldStarts.size(); ++f)
            all << kBlockFieldStarts[f] << kBlockFieldEnds[f];
        all << u"Format_S:" << u":Format_E";
        return all;
    }();
    return markers;
}
