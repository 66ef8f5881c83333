SELECT max(Seq) FROM CIRecDet
WHERE ReceiptID=:ReceiptID
