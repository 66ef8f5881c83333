#pragma once
#include "core/ContactForm.h"

namespace sales {

// A customer's contact person (frmCContact, CContact), opened from the customer editor's
// contacts tab.
class TfrmCContact : public core::ContactForm
{
    Q_OBJECT
public:
    explicit TfrmCContact(const store::DatabasePtr &db, QWidget *parent = nullptr);
};

} // namespace sales
