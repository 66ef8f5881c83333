#pragma once
#include "core/ContactForm.h"

namespace retail {

// A buyer's contact person (frmBContact, BContact), opened from the buyer editor's contacts tab;
// a save puts every open buyer editor of that buyer on the contact.
class TfrmBContact : public core::ContactForm
{
    Q_OBJECT
public:
    explicit TfrmBContact(const store::DatabasePtr &db, QWidget *parent = nullptr);
};

} // namespace retail
