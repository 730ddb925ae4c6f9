// A leftover that a signature find of its program names is listed once, as that find, whichever
// spelling each uses: letter case, and the current user's keys as HKCU (the signature) or under
// the user's hive in HKU (the scan). Another program's leftovers are never dropped for it.
#include <string>
#include <vector>

#include "check.h"
#include "known_programs.h"
#include "user_sids.h"

namespace {

Leftover LeftoverAt(LeftoverKind kind, const std::string& item) {
    Leftover leftover;
    leftover.kind = kind;
    leftover.item = item;
    return leftover;
}

KnownFind FindAt(TraceKind kind, const std::string& item) { return KnownFind{kind, Finding::Found(item)}; }

}  // namespace

TEST(leftovers_named_by_a_signature_find_are_listed_once) {
    const std::string hive = "HKU|" + CurrentUserSid() + "\\";
    CHECK(hive.size() > 5);
    std::vector<ProgramLeftovers> found(2);
    found[0].program.id = "known";
    found[0].items = {LeftoverAt(LeftoverKind::kRegistry, hive + "Software\\Fernwick Labs\\Fernwick"),
                      LeftoverAt(LeftoverKind::kFolder, "C:\\ProgramData\\FERNWICK"),
                      LeftoverAt(LeftoverKind::kRegistry, "HKLM|SOFTWARE\\Fernwick Labs\\Fernwick"),
                      LeftoverAt(LeftoverKind::kRegistry, "HKU|S-1-5-21-1-2-3-1001\\Software\\Fernwick Labs\\Fernwick")};
    found[1].program.id = "other";
    found[1].items = {LeftoverAt(LeftoverKind::kFolder, "C:\\ProgramData\\Fernwick")};

    BatchSignatures signatures;
    signatures["known"].finds = {FindAt(TraceKind::kRegistry, "HKCU|Software\\Fernwick Labs\\Fernwick"),
                                 FindAt(TraceKind::kRelatedDir, "C:\\ProgramData\\Fernwick")};
    DropSignatureFinds(found, signatures);

    std::vector<std::string> kept;
    for (const Leftover& leftover : found[0].items) kept.push_back(leftover.item);
    // The machine's key and another user's are other items.
    CHECK_EQ(kept, (std::vector<std::string>{"HKLM|SOFTWARE\\Fernwick Labs\\Fernwick",
                                             "HKU|S-1-5-21-1-2-3-1001\\Software\\Fernwick Labs\\Fernwick"}));
    CHECK_EQ(found[1].items.size(), size_t(1));
}
