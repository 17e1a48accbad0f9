/*
 * Builds the two record layouts, each once on its first call, and hands out references that stay
 * valid until the program ends. Values in a Record must follow the member order given here, since
 * the writer pairs them by position.
 */
#include "platform/storage/nrbf/SaveFormats.h"

namespace platform::storage::nrbf {

const ClassSchema& lineUpSchema() {
  static const ClassSchema schema{
      "lineUp",
      kGameAssembly,
      {{"playerNums", MemberKind::Int32List}, {"name", MemberKind::String}, {"tactic", MemberKind::String}}};
  return schema;
}

const ClassSchema& teamSchema() {
  // Member names go into the file as spelt here, matchs included.
  static const ClassSchema schema{"team",
                                  kGameAssembly,
                                  {{"name", MemberKind::String},
                                   {"FG", MemberKind::Int32},
                                   {"AG", MemberKind::Int32},
                                   {"score", MemberKind::Int32},
                                   {"matchs", MemberKind::Int32},
                                   {"home", MemberKind::Int32},
                                   {"away", MemberKind::Int32}}};
  return schema;
}

}  // namespace platform::storage::nrbf
