SELECT max(Seq) FROM APInvChq
WHERE ChequeID=:ChequeID
