/*
 * Opens the shared contact form with the buyer contact family's settings.
 */
#include "retail/BContactForm.h"

#include "retail/Buyer.h"

namespace retail {

TfrmBContact::TfrmBContact(const store::DatabasePtr &db, QWidget *parent)
    : core::ContactForm(buyerContactFamily(), db, parent)
{ }

} // namespace retail
