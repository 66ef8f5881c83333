SELECT max(Seq) FROM CARInvDet
WHERE ARInvoiceID=:ARInvoiceID
