SELECT max(Seq) FROM APInvDet
WHERE APInvoiceID=:APInvoiceID
