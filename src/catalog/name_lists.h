#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/drawing.h"
#include "catalog/text_set.h"
#include "platform/tv/collection.h"

// The distinct names of one field but "none", put into a name list in its order at the end:
// appending sorted names costs nothing, where inserting thousands at their places would move the
// list each time, and most records repeat a name already seen.
class TNameGatherer {
  public:
    void Add(std::string_view name) {
        if (!name.empty() && name != NoneText && seen_.Insert(name))
            names_.push_back(name);
    }
    void FillList(TStringCollection& list);

  private:
    TTextSet seen_;
    // Lifetime: the texts of the records added, which must outlive the gatherer's FillList.
    std::vector<std::string_view> names_;
};

// The three name lists and the highest number of a set of records.
class TNameListsBuilder {
  public:
    void Add(const TDrawing& drawing);
    int Records() const noexcept { return records_; }
    // Makes Salesmen, Clients and Products anew of the names added; raises LastNumber to the
    // highest number added.
    void Publish();

  private:
    TNameGatherer salesmen_, clients_, products_;
    uint16_t highest_ = 0;
    int records_ = 0;
};

// While a watch lives, every record read whole from a stream is added to its builder: names are
// gathered while each record's texts are still near at hand, not in a second pass over them all.
class TLoadedRecordsWatch {
  public:
    explicit TLoadedRecordsWatch(TNameListsBuilder& builder) noexcept;
    ~TLoadedRecordsWatch();
    TLoadedRecordsWatch(const TLoadedRecordsWatch&) = delete;
    TLoadedRecordsWatch& operator=(const TLoadedRecordsWatch&) = delete;

  private:
    TNameListsBuilder* outer_;
};

// For TDrawing::Load: shows the record just read whole to the watching builder, if any.
void NoteLoadedRecord(const TDrawing& drawing);
