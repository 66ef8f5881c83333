SELECT C.*, V.VendorNo, V.VendorName, V.AddressLine1, V.AddressLine2, V.City, V.StateProv, V.ZipCode, V.Country, V.CurrencyID FROM APCheq C 
INNER JOIN Vendor V ON C.VendorID = V.VendorID
WHERE (C.ChequeNo IS NULL) AND (BankID=:SelectedBankID)
ORDER BY V.VendorName, V.VendorNo
