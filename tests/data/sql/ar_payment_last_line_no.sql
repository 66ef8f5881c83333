SELECT max(Seq) FROM ARInvPmt
WHERE PaymentID=:PaymentID
