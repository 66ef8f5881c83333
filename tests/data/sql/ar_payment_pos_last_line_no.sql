SELECT max(Seq) FROM ARInvPmtPOS
WHERE PaymentID=:PaymentID
