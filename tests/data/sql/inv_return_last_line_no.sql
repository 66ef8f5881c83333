SELECT max(Seq) FROM UnIRecDet
WHERE UnReceiptID=:UnReceiptID
