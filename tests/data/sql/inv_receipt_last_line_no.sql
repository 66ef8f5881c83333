SELECT max(Seq) FROM IRecDet
WHERE ReceiptID=:ReceiptID
