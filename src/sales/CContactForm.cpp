/*
 * Fits the shared contact form to customers by passing it customerContactFamily().
 */
#include "sales/CContactForm.h"

#include "sales/Customer.h"

namespace sales {

TfrmCContact::TfrmCContact(const store::DatabasePtr &db, QWidget *parent)
    : core::ContactForm(customerContactFamily(), db, parent)
{ }

} // namespace sales
