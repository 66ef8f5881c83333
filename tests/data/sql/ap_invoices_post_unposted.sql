SELECT I.*, V.CurrencyID FROM APInv I INNER JOIN Vendor V ON I.VendorID = V.VendorID
WHERE I.Posted = false
