SELECT max(Seq) FROM ARInvDet
WHERE ARInvoiceID=:ARInvoiceID
