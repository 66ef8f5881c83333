SELECT I.*,
B.BuyerNo, B.BuyerName, B.AddressLine1, B.AddressLine2, B.City, B.StateProv, B.ZipCode, B.Country, B.CurrencyID, B.BuyerMessage,
B.ShipToName, B.ShipToAddressLine1, B.ShipToAddressLine2, B.ShipToCity, B.ShipToStateProv, B.ShipToZipCode, B.ShipToCountry, B.TaxNo
FROM ARInvPOS I 
INNER JOIN Buyer B ON I.BuyerID = B.BuyerID
WHERE I.Printed = false
ORDER BY I.InvoiceNo
