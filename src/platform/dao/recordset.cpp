/*
 * Field, Fields and Recordset are thin handles over a shared RecordsetCore, which holds the
 * cursor, edit buffer, index and seek state. A Recordset owns its core through a shared_ptr, while
 * Fields and Field keep only a weak reference, so once no Recordset holds the core, any call on
 * them raises object-invalid instead of touching freed state. Each accessor first obtains the
 * core, checks it is open, and then forwards to it. Close leaves the core in place, so later calls
 * reach its closed check.
 */
#include "platform/dao/recordset.h"

#include "platform/dao/recordset_core.h"

namespace dao {

RecordsetCore& Field::rs() const {
  // lock() yields null once the owning core has been destroyed.
  std::shared_ptr<RecordsetCore> core = rs_.lock();
  if (!core) Raise(kObjectInvalid, {}, "Field");
  // The open check runs on every access, so even Name of a Field raises once its Recordset is
  // closed.
  core->CheckOpen();
  return *core;  // the Recordset that owns it outlives this call
}

std::string Field::Name() const { return rs().Info(index_).name; }
int Field::Type() const { return rs().Info(index_).type; }
long Field::Size() const { return rs().Info(index_).size; }
long Field::Attributes() const { return rs().Info(index_).attributes; }
std::string Field::SourceTable() const { return rs().Info(index_).sourceTable; }
std::string Field::SourceField() const { return rs().Info(index_).sourceField; }
vb::Variant Field::Value() const { return rs().Value(index_); }
void Field::SetValue(const vb::Variant& v) { rs().SetValue(index_, v); }

RecordsetCore& Fields::rs() const {
  std::shared_ptr<RecordsetCore> core = rs_.lock();
  if (!core) Raise(kObjectInvalid, {}, "Fields");
  core->CheckOpen();
  return *core;
}

long Fields::Count() const { return rs().FieldCount(); }

Field Fields::operator[](long index) const {
  // With 3 fields, indexes 0 to 2 are accepted; -1 or 3 raises item-not-found.
  if (index < 0 || index >= rs().FieldCount()) Raise(kItemNotFound, {}, "Fields");
  return Field(rs_, static_cast<int>(index));
}

Field Fields::operator()(std::string_view name) const {
  // FieldIndex reports an unknown name as a negative index.
  int index = rs().FieldIndex(name);
  if (index < 0) Raise(kItemNotFound, {}, "Fields");
  return Field(rs_, index);
}

Recordset::Recordset() = default;
Recordset::Recordset(std::shared_ptr<Connection> conn, const RecordsetSource& source)
    : core_(std::make_shared<RecordsetCore>(std::move(conn), source)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

RecordsetCore& Recordset::core() const {
  // A default-constructed or moved-from Recordset has a null core_, so every forwarding method
  // raises here.
  if (!core_) Raise(kObjectInvalid, {}, "Recordset");
  return *core_;
}

// IsOpen never raises: it returns false where the other methods would raise.
bool Recordset::IsOpen() const { return core_ && !core_->closed() && !core_->ConnectionClosed(); }
bool Recordset::Eof() const { return core().Eof(); }
bool Recordset::Bof() const { return core().Bof(); }
void Recordset::MoveFirst() { core().MoveFirst(); }
void Recordset::MoveLast() { core().MoveLast(); }
void Recordset::MoveNext() { core().MoveNext(); }
void Recordset::MovePrevious() { core().MovePrevious(); }
long Recordset::RecordCount() { return core().RecordCount(); }
void Recordset::Requery() { core().Requery(); }
dao::Fields Recordset::Fields() const {
  core().CheckOpen();
  // The collection is built on the shared core but keeps only a weak reference to it, so it does
  // not keep the core alive.
  return dao::Fields(core_);
}
void Recordset::AddNew() { core().AddNew(); }
void Recordset::Edit() { core().Edit(); }
void Recordset::Update() { core().Update(); }
void Recordset::CancelUpdate() { core().CancelUpdate(); }
void Recordset::Delete() { core().Delete(); }
int Recordset::EditMode() const {
  core().CheckOpen();
  return core().EditMode();
}
bool Recordset::Updatable() const {
  core().CheckOpen();
  // Snapshot and forward-only recordsets report false even when the core itself is updatable.
  return core().Updatable() && core().Type() != dbOpenSnapshot && core().Type() != dbOpenForwardOnly;
}
std::string Recordset::Index() const {
  core().CheckOpen();
  return core().Index();
}
void Recordset::SetIndex(const std::string& name) { core().SetIndex(name); }
void Recordset::Seek(std::string_view comparison, std::initializer_list<vb::Variant> keys) {
  // Both overloads end in the one core Seek, which takes a vector of keys.
  core().Seek(comparison, std::vector<vb::Variant>(keys));
}
void Recordset::Seek(std::string_view comparison, const std::vector<vb::Variant>& keys) {
  core().Seek(comparison, keys);
}
bool Recordset::NoMatch() const {
  core().CheckOpen();
  return core().NoMatch();
}
std::string Recordset::Name() const {
  core().CheckOpen();
  return core().Name();
}
int Recordset::Type() const {
  core().CheckOpen();
  return core().Type();
}
void Recordset::Close() {
  // Closing a Recordset with no core does nothing instead of raising.
  if (core_) core_->CloseQuietly();
}

}  // namespace dao
