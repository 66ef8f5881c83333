SELECT max(Seq) FROM CIAdjDet
WHERE AdjustmentID=:AdjustmentID
