SELECT C.*, V.CurrencyID FROM APCheq C LEFT OUTER JOIN Vendor V ON C.VendorID = V.VendorID
WHERE (C.Posted = false) and (C.ChequeNo Is Not Null)
