// Sorting a list view by a clicked column: the order of two cell texts, the column and direction
// that header clicks choose, and the header's arrow that shows them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Cell texts in the order a reader expects: a run of digits by its value ("5.1" before "10.0",
// "2" before "12"), anything else character by character with the single-byte letters folded
// to upper case. Code page 936 characters go by their codes, which puts the common Chinese
// characters in pinyin order. Negative, 0 or positive.
int CompareCellTexts(const std::string& first, const std::string& second);

// The column a list is sorted by (-1: none, the rows as listed) and its direction: a click on a
// header sorts by its column, a second click on the same header reverses.
struct SortOrder {
    int column = -1;
    bool descending = false;

    void ClickOn(int clicked_column);
};

// The sorted column's header shows an arrow up (ascending) or down, the others none.
void ShowSortArrow(HWND list, const SortOrder& order);

// The entries that keep accepts, sorted by the text sort_text gives for the order's column (as
// the rows are listed when no column is chosen); entries with the same text keep their order in
// entries, reversed with the rest when descending.
template <typename Entry, typename Keep, typename SortText>
std::vector<const Entry*> KeptAndSorted(const std::vector<Entry>& entries, Keep keep, SortText sort_text,
                                        const SortOrder& order) {
    std::vector<const Entry*> shown;
    for (const Entry& entry : entries)
        if (keep(entry)) shown.push_back(&entry);
    if (order.column < 0) return shown;
    std::sort(shown.begin(), shown.end(), [&](const Entry* first, const Entry* second) {
        int comparison = CompareCellTexts(sort_text(*first, order.column), sort_text(*second, order.column));
        if (comparison == 0) comparison = first < second ? -1 : (first > second);
        return order.descending ? comparison > 0 : comparison < 0;
    });
    return shown;
}
