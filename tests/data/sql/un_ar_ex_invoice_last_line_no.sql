SELECT max(Seq) FROM UnARExInvDet
WHERE UnARExInvoiceID=:UnARExInvoiceID
