#pragma once
#include "core/ContactForm.h"

namespace payables {

// A vendor's contact person (frmVContact, VContact), opened from the vendor editor's contacts
// tab. A saved contact puts every open editor of its vendor (frmVendor, frmVendor_1, ...) on it.
class TfrmVContact : public core::ContactForm
{
    Q_OBJECT
public:
    explicit TfrmVContact(const store::DatabasePtr &db, QWidget *parent = nullptr);
};

} // namespace payables
