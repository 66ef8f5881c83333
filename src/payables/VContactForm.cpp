/*
 * Sets up the shared contact form with the vendor contacts' names and wording.
 */
#include "payables/VContactForm.h"

#include "payables/Vendor.h"

namespace payables {

TfrmVContact::TfrmVContact(const store::DatabasePtr &db, QWidget *parent)
    : core::ContactForm(vendorContactFamily(), db, parent)
{ }

} // namespace payables
